/*
 * Formats a time point as local RFC 3339 text: strftime gives the whole seconds, then the zone
 * offset is taken from the broken-down time's tm_gmtoff.
 */
#include "service/local_time.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace kelva {

std::string rfc3339Local(std::chrono::system_clock::time_point when) {
  const std::time_t seconds =
      std::chrono::floor<std::chrono::seconds>(when).time_since_epoch().count();
  std::tm local{};
  tzset();  // localtime_r alone may keep a zone read before TZ changed
  localtime_r(&seconds, &local);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  std::string out = text;
  const long offset = local.tm_gmtoff;
  if (offset == 0) return out + "Z";
  // An offset of -19800 s gives 330 minutes and "-05:30"; any part of an offset below a whole
  // minute is dropped.
  const long minutes = std::labs(offset) / 60;
  std::snprintf(text, sizeof text, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60,
                minutes % 60);
  return out + text;
}

}  // namespace kelva
