// The engine's progress callback type.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kelva {

// (phase, done, total, path): phase is "scanning" (done = FilesScanned before this file, total 0)
// or "hashing" (done = completed hashes 1..n, total = n). Called on the thread running ScanPaths.
using ProgressFunc = std::function<void(const std::string& phase, int64_t done, int64_t total,
                                        const std::string& path)>;

}  // namespace kelva
