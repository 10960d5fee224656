#include "service/human_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace kelva {
namespace {

TEST(HumanSize, FormatsByUnitsOf1024WithExactRounding) {
  const struct {
    int64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {-5, "-5 B"},
      {std::numeric_limits<int64_t>::min(), "-9223372036854775808 B"},
      {1024, "1.00 KB"},
      {1152, "1.12 KB"},  // 1.125: a tie goes to the even digit
      {1176, "1.15 KB"},  // 1.1484375 rounds up
      {1170, "1.14 KB"},  // 1.142578125 rounds down
      {1187, "1.16 KB"},  // 1.1591796875
      {1536, "1.50 KB"},
      {1048575, "1024.00 KB"},  // the unit is chosen before rounding
      {1048576, "1.00 MB"},
      {1000000000, "953.67 MB"},
      {5242880, "5.00 MB"},
      {int64_t(1) << 30, "1.00 GB"},
      {int64_t(1) << 40, "1.00 TB"},
      {int64_t(1) << 50, "1.00 PB"},
      {int64_t(1) << 60, "1024.00 PB"},
      {std::numeric_limits<int64_t>::max(), "8192.00 PB"},
      // 1000.125 PB is a tie; one byte more is not, though a double can't tell the two apart.
      {1000 * (int64_t(1) << 50) + (int64_t(1) << 47), "1000.12 PB"},
      {1000 * (int64_t(1) << 50) + (int64_t(1) << 47) + 1, "1000.13 PB"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(humanSize(c.bytes), c.text) << c.bytes;
  }
}

}  // namespace
}  // namespace kelva
