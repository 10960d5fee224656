/*
 * Keeps the scan history as one JSON list in the application's config folder, with whole-file load
 * and save cycles. loadHistory reads and decodes the file, treating a missing file or a JSON null
 * as empty. encodeHistory and saveHistory write the list back, trimmed to kHistoryLimit.
 * recordScan and updateScanTrashed each run load, change and save under historyMu, so neither
 * loses the other's change; loadHistory and saveHistory called directly take no lock.
 */
#include "service/history.h"

#include <cerrno>
#include <chrono>
#include <limits>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/paths.h"
#include "engine/system_error.h"
#include "service/file_io.h"
#include "service/home.h"
#include "service/human_size.h"
#include "service/local_time.h"

namespace kelva {

namespace {

// Keeps the load, change and save of recordScan and updateScanTrashed apart.
std::mutex historyMu;

// a + b, held at the int64 limits: a hand-edited history may hold counts near them.
int64_t addCapped(int64_t a, int64_t b) {
  int64_t sum;
  // Example: a = INT64_MAX - 1 and b = 5 overflow, and because b is positive the sum holds at
  // INT64_MAX; an overflow with negative b holds at the minimum.
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// The parser's message without its "[json.exception.parse_error.101] " tag.
std::string parserMessage(const nlohmann::json::exception& e) {
  std::string message = e.what();
  if (!message.empty() && message[0] == '[') {
    const size_t end = message.find("] ");
    if (end != std::string::npos) message.erase(0, end + 2);
  }
  return message;
}

Result<std::vector<ScanRecord>> decodeHistory(const std::string& path, const std::string& text) {
  nlohmann::json parsed;
  try {
    parsed = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    return Error{path + ": " + parserMessage(e)};
  }
  std::vector<ScanRecord> records;
  // The text "null", which encodeHistory writes for an empty history, decodes to no records.
  if (parsed.is_null()) return records;
  if (!parsed.is_array()) return Error{path + ": not a list of scan records"};
  for (size_t i = 0; i < parsed.size(); ++i) {
    Result<ScanRecord> record = scanRecordFromJson(parsed[i]);
    if (!record) {
      // Records are counted from 1 in the message, and one bad record fails the whole load.
      return Error{path + ": record " + std::to_string(i + 1) + ": " + record.error().message};
    }
    records.push_back(std::move(record).value());
  }
  return records;
}

}  // namespace

Result<std::string> historyPath() {
  Result<std::string> folder = appConfigFolder();
  if (!folder) return folder.error();
  return joinPath(folder.value(), "history.json");
}

Result<std::vector<ScanRecord>> loadHistory() {
  Result<std::string> path = historyPath();
  if (!path) return path.error();
  FileContent content = readWholeFile(path.value());
  // ENOENT covers both a missing file and a missing folder, so a first run sees an empty history.
  if (content.err == ENOENT) return std::vector<ScanRecord>{};
  if (content.err != 0)
    return Error{path.value() + ": cannot read: " + systemErrorText(content.err)};
  if (content.notRegular) return Error{path.value() + ": cannot read: not a regular file"};
  return decodeHistory(path.value(), content.bytes);
}

std::string encodeHistory(const std::vector<ScanRecord>& records) {
  if (records.empty()) return "null";
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  // Records past the fiftieth are dropped here, which is how every save trims the file.
  for (size_t i = 0; i < records.size() && i < kHistoryLimit; ++i) {
    list.push_back(toJson(records[i]));
  }
  // Bytes that are not UTF-8 become U+FFFD, so the file always parses again.
  const std::string dumped =
      list.dump(2, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::replace);
  // "<", ">" and "&" occur only inside strings, so escaping them everywhere is safe.
  std::string text;
  text.reserve(dumped.size());
  for (char c : dumped) {
    switch (c) {
      case '<':
        text += "\\u003c";
        break;
      case '>':
        text += "\\u003e";
        break;
      case '&':
        text += "\\u0026";
        break;
      default:
        text += c;
    }
  }
  return text;
}

Status saveHistory(const std::vector<ScanRecord>& records) {
  Result<std::string> path = historyPath();
  if (!path) return path.error();
  return replaceFile(path.value(), encodeHistory(records));
}

Result<ScanRecord> recordScan(ScanRecord record) {
  record.startedAt = rfc3339Local(std::chrono::system_clock::now());
  std::lock_guard lock(historyMu);
  Result<std::vector<ScanRecord>> history = loadHistory();
  if (!history) return history.error();
  std::vector<ScanRecord>& records = history.value();
  // The new record goes first, so when a history of 50 is saved its oldest record drops off.
  records.insert(records.begin(), record);
  if (Status s = saveHistory(records)) return *s;
  return record;
}

Status updateScanTrashed(const std::string& id, int64_t files, int64_t bytes) {
  std::lock_guard lock(historyMu);
  Result<std::vector<ScanRecord>> history = loadHistory();
  if (!history) return history.error();
  for (ScanRecord& record : history.value()) {
    if (record.id != id) continue;
    record.trashedFiles = addCapped(record.trashedFiles, files);
    record.trashedBytes = addCapped(record.trashedBytes, bytes);
    record.humanTrashed = humanSize(record.trashedBytes);
    // Only the first matching record changes; any later record with the same id is left as it was.
    break;
  }
  return saveHistory(history.value());
}

}  // namespace kelva
