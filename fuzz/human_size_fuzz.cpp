// humanSize over every 64-bit value: 8 bytes of input (little-endian, missing bytes zero) are the
// count. The text is checked against the format and against the exact quotient, independently of
// how humanSize computes it: the printed hundredths h of unit 1024^k must satisfy
// |h * 1024^k - 100 n| <= 1024^k / 2, a tie only with h even, and the unit must be the largest
// (up to P) whose whole quotient is at least 1.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_support.h"
#include "service/human_size.h"

using kelva::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint64_t bits = 0;
  for (size_t i = 0; i < size && i < 8; ++i) bits |= uint64_t(data[i]) << (8 * i);
  const auto n = static_cast<int64_t>(bits);
  const std::string text = kelva::humanSize(n);

  if (n < 1024) {
    check(text == std::to_string(n) + " B", "below 1024: not \"%d B\": " + text);
    return 0;
  }

  // Shape: digits, ".", two digits, " ", one of KMGTP, "B".
  const std::string units = "KMGTP";
  const size_t dot = text.find('.');
  check(dot != std::string::npos && dot >= 1 && text.size() == dot + 6,
        "not \"%.2f %cB\": " + text);
  for (size_t i = 0; i < dot; ++i) check(text[i] >= '0' && text[i] <= '9', "digits: " + text);
  check(dot == 1 || text[0] != '0', "leading zero: " + text);
  check(text[dot + 1] >= '0' && text[dot + 1] <= '9' && text[dot + 2] >= '0' &&
            text[dot + 2] <= '9' && text[dot + 3] == ' ' && text[dot + 5] == 'B',
        "not \"%.2f %cB\": " + text);
  const size_t unit = units.find(text[dot + 4]);
  check(unit != std::string::npos, "unknown unit: " + text);
  check(dot <= 20, "too many digits: " + text);

  const int k = int(unit) + 1;  // the unit is 1024^k = 2^(10k)
  __extension__ typedef unsigned __int128 u128;
  const u128 exact = u128(uint64_t(n));
  const u128 step = u128(1) << (10 * k);
  check(exact >= step, "unit too large: " + text);
  check(k == 5 || exact < (step << 10), "unit too small: " + text);

  u128 hundredths = 0;
  for (size_t i = 0; i < dot; ++i) hundredths = hundredths * 10 + u128(text[i] - '0');
  hundredths = hundredths * 100 + u128((text[dot + 1] - '0') * 10 + (text[dot + 2] - '0'));
  const u128 printed = hundredths * step;
  const u128 wanted = exact * 100;
  const u128 distance = printed > wanted ? printed - wanted : wanted - printed;
  check(2 * distance <= step, "not the nearest hundredth: " + text);
  if (2 * distance == step) check(hundredths % 2 == 0, "tie not rounded to even: " + text);
  return 0;
}
