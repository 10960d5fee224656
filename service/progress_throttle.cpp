/*
 * Admits a report when none was sent yet, when the interval has passed, or when hashing has just
 * completed (done equals total).
 */
#include "service/progress_throttle.h"

namespace kelva {

bool ProgressThrottle::admit(const std::string& phase, int64_t done, int64_t total,
                             Clock::time_point now) {
  const bool hashingComplete = phase == "hashing" && done == total;
  if (lastSent_ && now - *lastSent_ < interval_ && !hashingComplete) return false;
  lastSent_ = now;
  return true;
}

}  // namespace kelva
