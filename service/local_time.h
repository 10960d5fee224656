// Wall-clock times as text. Pure apart from reading the local time zone; safe from any thread.
#pragma once

#include <chrono>
#include <string>

namespace kelva {

// when in the local time zone as RFC 3339 with whole seconds and the zone offset,
// e.g. "2025-01-31T14:05:09+01:00", or with "Z" when the offset is zero.
std::string rfc3339Local(std::chrono::system_clock::time_point when);

}  // namespace kelva
