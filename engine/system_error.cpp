/*
 * Turns an errno value into the C library's locale-independent description, lower-cased, or "error
 * N" when there is none.
 */
#include "engine/system_error.h"

#include <string.h>

namespace kelva {

std::string systemErrorText(int err) {
  const char* desc = strerrordesc_np(err);
  std::string text = desc ? desc : "error " + std::to_string(err);
  for (char& c : text) {
    // Lowers ASCII only, by hand, so the result does not depend on the process locale.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace kelva
