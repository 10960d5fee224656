// The folder walk and the per-file test: which folders are entered, which files become
// candidates, and what is counted as skipped. Runs on the thread that called ScanPaths only.
#pragma once

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/gitignore.h"
#include "engine/progress.h"
#include "engine/report.h"
#include "engine/result.h"

namespace kelva {

// A file that passed the file rules and may have a twin.
struct candidate {
  std::string path;
  int64_t size = 0;
  int64_t priority = 0;
  uint64_t dev = 0;
  uint64_t ino = 0;
};

// Size in bytes -> the candidates of that size, in walk order.
using SizeBuckets = std::unordered_map<int64_t, std::vector<candidate>>;

// A .gitignore in force: the folder holding it and its compiled patterns.
struct gitIgnoreLayer {
  std::string dir;
  std::shared_ptr<const GitIgnore> ignorer;
};

// Walks dir and everything below it that the folder rules allow. Returns nothing, or
// cancelledError() once stop is requested. Unreadable folders and entries become warnings.
Status walkGitAware(std::stop_token stop, const std::string& dir, bool inRepo,
                    const std::vector<gitIgnoreLayer>& layers, Report& report, SizeBuckets& buckets,
                    const ProgressFunc& progress);

// Examines the files directly in dir (no folder, hidden-name or .gitignore rules, no progress).
// Returns nothing, cancelledError(), or "error reading directory: ..." when dir can't be listed.
Status scanOneLevel(std::stop_token stop, const std::string& dir, Report& report,
                    SizeBuckets& buckets);

// Applies the file rules to one path and files it as a candidate or counts why not.
void statEntry(const std::string& path, Report& report, SizeBuckets& buckets);

// True when the folder at path (named name) is a system folder or package.
bool isSystemDir(const std::string& path, const std::string& name);

// True when some layer, outermost first, ignores path.
bool gitIgnored(const std::vector<gitIgnoreLayer>& layers, const std::string& path);

// True when a status record's flags mark the content as stored only in the cloud.
bool isCloudOnly(uint32_t statusFlags);

}  // namespace kelva
