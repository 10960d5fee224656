// history.json: the records of the last 50 successful scans, newest first, with what was moved
// to the Trash from each. Every operation reads the whole file and writes it back whole; nothing
// is cached. recordScan and updateScanTrashed hold the store's own lock from load to save, so the
// two never overlap. Touches the disk; safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/result.h"
#include "service/records.h"

namespace kelva {

// The most records a write keeps.
inline constexpr size_t kHistoryLimit = 50;

// HOME/.config/kelva/history.json, or "$HOME is not defined".
Result<std::string> historyPath();

// The records in file order. A missing file (or folder) is an empty history; a file that can't be
// read or doesn't parse is an error naming the file.
Result<std::vector<ScanRecord>> loadHistory();

// The file's text for records: at most the first 50, two-space indented, "<", ">" and "&"
// escaped, no final line feed; "null" when there are none.
std::string encodeHistory(const std::vector<ScanRecord>& records);

// Writes the first 50 records through a temporary file.
Status saveHistory(const std::vector<ScanRecord>& records);

// Stamps startedAt with the local time now, puts the record first in the history and returns it
// as stored. Nothing is written when the history can't be loaded.
Result<ScanRecord> recordScan(ScanRecord record);

// Adds files and bytes to the first record whose id equals id (the sums held at the int64 limits)
// and restates humanTrashed; rewrites the file (so trims it) even when no record matches.
Status updateScanTrashed(const std::string& id, int64_t files, int64_t bytes);

}  // namespace kelva
