#include "shell/gtk/task_group.h"

#include <system_error>
#include <thread>
#include <utility>

namespace kelva {

bool TaskGroup::spawn(std::function<void()> work) {
  {
    std::lock_guard lock(mu_);
    ++running_;
  }
  try {
    std::thread([this, work = std::move(work)] {
      work();
      // Notified under the lock, so wait() can't return (and the group go away) before the
      // notification is done.
      std::lock_guard lock(mu_);
      if (--running_ == 0) idle_.notify_all();
    }).detach();
    return true;
  } catch (const std::system_error&) {
    std::lock_guard lock(mu_);
    if (--running_ == 0) idle_.notify_all();
    return false;
  }
}

void TaskGroup::wait() {
  std::unique_lock lock(mu_);
  idle_.wait(lock, [this] { return running_ == 0; });
}

}  // namespace kelva
