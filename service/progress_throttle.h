// Decides which engine progress reports become "scan:progress" events: the first always, then at
// most one per interval, plus the report that completes hashing. One per scan; used only on the
// scan's own task, so it has no lock.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace kelva {

class ProgressThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ProgressThrottle(Clock::duration interval) : interval_(interval) {}

  // True when the report (phase, done, total) arriving at now is to be sent; remembers now as
  // the time of the last event sent.
  bool admit(const std::string& phase, int64_t done, int64_t total, Clock::time_point now);

 private:
  Clock::duration interval_;
  std::optional<Clock::time_point> lastSent_;
};

}  // namespace kelva
