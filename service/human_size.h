// The one formatter of byte counts for people. Pure; safe from any thread.
#pragma once

#include <cstdint>
#include <string>

namespace kelva {

// "%d B" below 1024 (negative values too), else the count in the largest unit of 1024 (K, M, G,
// T, P) whose whole quotient is at least 1, as "%.2f %cB"; the exact quotient is rounded to two
// decimals, a tie going to the even digit.
std::string humanSize(int64_t bytes);

}  // namespace kelva
