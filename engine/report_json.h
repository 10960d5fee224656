// The engine's JSON form of a report (the command-line tool's output).
#pragma once

#include <string>

#include "engine/report.h"

namespace kelva {

// The report as JSON text, two-space indented. Lists never filled are null; "warnings",
// "ambiguous" and "aliases" are left out when empty. Bytes that are not valid UTF-8 in a name
// are written as U+FFFD, so the text is always valid JSON.
std::string reportToJson(const Report& report);

}  // namespace kelva
