#include "service/human_size.h"

#include <cstdio>

namespace kelva {

std::string humanSize(int64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  static constexpr char kUnits[] = "KMGTP";
  const auto n = static_cast<uint64_t>(bytes);
  uint64_t divisor = 1024;
  int unit = 0;
  while (n / divisor >= 1024 && kUnits[unit] != 'P') {
    divisor *= 1024;
    ++unit;
  }
  // Hundredths of the exact quotient, rounded half to even. The divisor is at most 2^50, so the
  // remainder times 100 stays far below 2^64.
  const uint64_t scaledRest = n % divisor * 100;
  uint64_t hundredths = n / divisor * 100 + scaledRest / divisor;
  const uint64_t rest = scaledRest % divisor;
  if (2 * rest > divisor || (2 * rest == divisor && hundredths % 2 == 1)) ++hundredths;
  char text[48];
  std::snprintf(text, sizeof text, "%llu.%02u %cB",
                static_cast<unsigned long long>(hundredths / 100),
                static_cast<unsigned>(hundredths % 100), kUnits[unit]);
  return text;
}

}  // namespace kelva
