// Unicode lower-casing of UTF-8 text, independent of the process locale. Pure; safe from any
// thread.
#pragma once

#include <string>
#include <string_view>

namespace kelva {

// text with every code point replaced by its simple Unicode lower-case mapping (Unicode 14; one
// code point to one, no context rules). Bytes that are not valid UTF-8 are copied unchanged, so a
// name that is not UTF-8 keeps its identity.
std::string lowerCase(std::string_view text);

}  // namespace kelva
