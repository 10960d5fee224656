// Checks shared by the fuzz programs. A failed check prints what broke and aborts, so libFuzzer
// (or the replay program) reports the input as a finding. Safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelva::fuzz {

// Aborts with what when ok is false.
void check(bool ok, std::string_view what);

// True when text is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isUtf8(std::string_view text);

// Aborts unless text is valid UTF-8 and parses as one JSON value; what names the writer.
void checkPageJson(std::string_view text, std::string_view what);

// The input as bytes of text.
inline std::string_view bytesOf(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace kelva::fuzz
