/*
 * Runs an HTTP GET of the event stream on its own thread and splits the body into messages that
 * end with a blank line, keeping the text of each "data: " line in order. The constructor blocks
 * on a promise until the thread has the response headers, or until the request finishes without
 * them (status 0), so status() is set before the constructor returns. join() then waits for the
 * thread and returns the collected lines.
 */
#include "tests/shell/event_stream_support.h"

#include <algorithm>
#include <utility>

#include <httplib.h>

namespace kelva::test {

EventStream::EventStream(int port, const std::string& token,
                         std::function<bool(const std::vector<std::string>& data)> enough) {
  // The future is taken before the thread exists so that the wait at the end of the constructor
  // has something to block on.
  std::future<int> status = opened_.get_future();
  thread_ = std::thread([this, port, token, enough = std::move(enough)] {
    httplib::Client client("127.0.0.1", port);
    bool announced = false;
    client.Get(
        "/bridge/events", {{"X-Kelva-Token", token}},
        [&](const httplib::Response& res) {
          announced = true;
          opened_.set_value(res.status);
          return true;
        },
        [&](const char* data, size_t size) {
          buffer_.append(data, size);
          // Messages end with a blank line; a heartbeat is a comment line without data.
          for (size_t end; (end = buffer_.find("\n\n")) != std::string::npos;) {
            const std::string message = buffer_.substr(0, end);
            buffer_.erase(0, end + 2);
            for (size_t at = 0; at < message.size();) {
              // The last line of a message has no '\n' after it, and the npos from find is clamped
              // to the message's size; "data: x" gives lineEnd 7 and the data "x".
              const size_t lineEnd = std::min(message.find('\n', at), message.size());
              if (message.compare(at, 6, "data: ") == 0) {
                data_.push_back(message.substr(at + 6, lineEnd - at - 6));
                // Returning false from the content receiver stops the download, which ends Get and
                // then the thread.
                if (enough(data_)) return false;
              }
              at = lineEnd + 1;
            }
          }
          return true;
        });
    // When the request fails before any response, the promise still gets a value, so the
    // constructor's wait cannot block forever.
    if (!announced) opened_.set_value(0);
  });
  status_ = status.get();
}

std::vector<std::string> EventStream::join() {
  thread_.join();
  return data_;
}

}  // namespace kelva::test
