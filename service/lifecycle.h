// Pieces of the scan lifecycle that need no App: the identifier, the window title, the engine
// options and the progress interval. The lifecycle itself (start, perform, cancel) is the part
// of App defined in lifecycle.cpp. Safe from any thread.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "engine/report.h"
#include "service/records.h"

namespace kelva {

// At most one "scan:progress" event per this interval, apart from the one completing hashing.
inline constexpr std::chrono::milliseconds kProgressInterval{120};

// "scan-" followed by the wall-clock time now in nanoseconds since the Unix epoch.
std::string newScanID();

// "kelva — Quick scan", or for a deep scan "kelva — Deep scan — " and the first root with the
// home folder shown as "~".
std::string scanTitle(const std::string& mode, const std::vector<std::string>& roots);

// The engine options of every scan: recursive, 64 KB minimum, the page's four skip switches.
Options engineOptions(const ScanOptions& options);

// True when text is empty or holds only Unicode white space.
bool isBlank(const std::string& text);

}  // namespace kelva
