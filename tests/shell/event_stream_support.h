// A test's reader of kelva-web's event stream (GET /bridge/events with the token), on a thread of
// its own, collecting the data line of each message in order.
#pragma once

#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace kelva::test {

class EventStream {
 public:
  // Opens the stream and waits for its response status. The stream is read until enough(data)
  // is true after a message, or until the server ends it.
  EventStream(int port, const std::string& token,
              std::function<bool(const std::vector<std::string>& data)> enough);
  // The reading thread refers to this object: it stays where it was made.
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;
  // The messages' data, once the stream has ended.
  std::vector<std::string> join();
  // The response status, 0 when the server sent none.
  int status() const { return status_; }

 private:
  std::promise<int> opened_;  // kept with the object: the thread may still be inside set_value
  std::thread thread_;
  int status_ = 0;
  std::string buffer_;
  std::vector<std::string> data_;
};

}  // namespace kelva::test
