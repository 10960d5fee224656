// The system's text for an errno value, as kelva shows it in warnings and errors.
#pragma once

#include <string>

namespace kelva {

// "no such file or directory" for ENOENT: the C library's English text, lower-cased, the same in
// every locale. Safe from any thread.
std::string systemErrorText(int err);

}  // namespace kelva
