// ScanPaths, the scan engine's one entry point: walk, size buckets, hashing, groups, keeper choice,
// order. Call it from one thread; it starts and abandons its own hashing threads.
#pragma once

#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "engine/progress.h"
#include "engine/report.h"
#include "engine/result.h"

namespace kelva {

// Scans roots (walked in order) with opts. Returns the report, or: "no paths to scan" for empty
// roots; cancelledError() once stop is requested during the walk or hashing (promptly, without
// waiting for hashing threads); "error reading directory: ..." when a one-level root can't be
// listed. progress, when set, is called on the calling thread only. Reads the disk.
Result<Report> ScanPaths(std::stop_token stop, const std::vector<std::string>& roots,
                         const Options& opts, const ProgressFunc& progress);

// The number of hashing threads for a hash list of n files: n, at least 1, at most 32.
size_t hashWorkerCount(size_t n);

}  // namespace kelva
