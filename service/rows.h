// The rows a finished scan sends to the page: totals, one GroupRow per group up to 500, one
// FileRow per file with its action and reason, and the known-paths map built alongside. Pure
// (apart from reading HOME for labels); safe from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/report.h"
#include "service/records.h"

namespace kelva {

// The most group rows one result holds; the totals always cover every group.
inline constexpr size_t kMaxGroupRows = 500;

// A file as the scan found it: its size, and its device and inode, which tell whether the path
// still names that file later.
struct KnownFile {
  int64_t size = 0;
  uint64_t dev = 0;
  uint64_t ino = 0;
  bool operator==(const KnownFile&) const = default;
};

// Path -> the file found there, for every file that has a row in a result.
using KnownPaths = std::map<std::string, KnownFile>;

// A result's rows and the paths they show.
struct ScanRows {
  ScanResult result;
  KnownPaths known;
};

// One row for file with action and reason; adds the file's path, size and identity to known.
// "dir" is labelled after the first root that holds the file.
FileRow fileRow(KnownPaths& known, const std::vector<std::string>& roots, const FileInfo& file,
                const std::string& action, const std::string& reason);

// "quick": the roots' last elements joined by ", "; otherwise the first root with the home
// folder shown as "~".
std::string shortLabel(const std::string& mode, const std::vector<std::string>& roots);

// The result of the scan id (mode, roots) from its report, and the paths its rows show.
ScanRows buildRows(const Report& report, const std::string& id, const std::string& mode,
                   const std::vector<std::string>& roots);

// The history record of a finished scan: totals over all groups, startedAt and trash counts empty.
ScanRecord historyRecord(const ScanResult& result);

}  // namespace kelva
