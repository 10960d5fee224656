/*
 * Implements the shared fuzz checks. check prints its text and aborts, isUtf8 decodes one
 * character per step, and checkPageJson runs the UTF-8 test before the JSON parse, so a bad
 * encoding is reported as that rather than as bad JSON.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

namespace kelva::fuzz {

void check(bool ok, std::string_view what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %.*s\n", int(what.size()), what.data());
  std::abort();
}

bool isUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length;
    uint32_t point;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      point = lead & 0x07;
    } else {
      return false;
    }
    // Guards the continuation reads: a three-byte lead with only two bytes left, such as E2 82 at
    // the end, fails here instead of reading past the end.
    if (text.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = point << 6 | (next & 0x3F);
    }
    // Indexed by length, this rejects overlong forms: E0 80 80 decodes to 0, which is below 0x800.
    const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

void checkPageJson(std::string_view text, std::string_view what) {
  check(isUtf8(text), std::string(what) + ": output is not valid UTF-8");
  check(nlohmann::json::accept(text), std::string(what) + ": output is not JSON");
}

}  // namespace kelva::fuzz
