// Threads of their own for bound-method calls and the start-up hook, and a way to wait until all
// of them have returned. Any thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace kelva {

class TaskGroup {
 public:
  TaskGroup() = default;
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;

  // Runs work on a new thread. False, and work does not run, when no thread can be started.
  bool spawn(std::function<void()> work);
  // Returns once every work spawned so far has returned. REQUIRES: not called from such a work.
  void wait();

 private:
  std::mutex mu_;
  std::condition_variable idle_;
  int running_ = 0;  // guarded by mu_
};

}  // namespace kelva
