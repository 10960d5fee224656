// The records that cross between the page and the service, and their JSON form. Members are
// written in a fixed order; lists the service never filled are written as null. Plain values;
// safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/result.h"

namespace kelva {

// The four skip switches the page sends with a start call.
struct ScanOptions {
  bool skipHidden = false;
  bool skipDevFolders = false;
  bool skipSystem = false;
  bool skipCloudOnly = false;
};

// One file of a group as the page shows it.
struct FileRow {
  std::string path;
  std::string name;
  std::string dir;
  int64_t size = 0;
  std::string humanSize;
  std::string action;
  std::string reason;
  std::string ext;
};

// One group of byte-identical files.
struct GroupRow {
  int64_t id = 0;  // position in ScanResult::groups, from 1
  std::string checksum;
  int64_t size = 0;
  std::string humanSize;
  int64_t reclaimable = 0;
  bool needsReview = false;
  std::vector<FileRow> files;
};

// The result of one finished scan.
struct ScanResult {
  std::string id;
  std::string mode;
  std::vector<std::string> roots;
  std::vector<GroupRow> groups;  // at most 500; an empty list when nothing was found
  int64_t groupsShown = 0;
  int64_t groupsTotal = 0;
  int64_t filesScanned = 0;
  int64_t filesHashed = 0;
  int64_t bytesHashed = 0;
  int64_t symlinksSkipped = 0;
  int64_t emptyFilesSkipped = 0;
  int64_t smallFilesSkipped = 0;
  int64_t foldersSkipped = 0;
  int64_t hiddenFilesSkipped = 0;
  int64_t cloudFilesSkipped = 0;
  int64_t deleteCount = 0;
  int64_t reviewCount = 0;
  int64_t reclaimable = 0;
  std::string humanReclaimable;
  std::vector<std::string> warnings;  // written as null when empty
};

// One entry of the scan history.
struct ScanRecord {
  std::string id;
  std::string mode;
  std::vector<std::string> roots;
  std::string shortLabel;
  std::string startedAt;
  int64_t filesScanned = 0;
  int64_t duplicateGroups = 0;
  int64_t reclaimable = 0;
  std::string humanReclaimable;
  int64_t trashedFiles = 0;
  int64_t trashedBytes = 0;
  std::string humanTrashed;
};

// One mounted volume.
struct DiskInfo {
  std::string path;
  std::string name;
  bool internal = false;
  int64_t totalBytes = 0;
  int64_t freeBytes = 0;
  std::string humanTotal;
  std::string humanFree;
};

// One folder of the quick scan.
struct QuickFolder {
  std::string name;
  std::string path;
  bool exists = false;
};

// The outcome of one Move to Trash.
struct TrashResult {
  int64_t trashed = 0;
  int64_t freed = 0;
  std::vector<std::string> failed;  // written as null when empty
};

// What GetAppInfo answers.
struct AppInfo {
  std::string version;
  bool onboarded = false;
};

nlohmann::ordered_json toJson(const FileRow& row);
nlohmann::ordered_json toJson(const GroupRow& row);
nlohmann::ordered_json toJson(const ScanResult& result);
nlohmann::ordered_json toJson(const ScanRecord& record);
nlohmann::ordered_json toJson(const DiskInfo& disk);
nlohmann::ordered_json toJson(const QuickFolder& folder);
nlohmann::ordered_json toJson(const TrashResult& result);
nlohmann::ordered_json toJson(const AppInfo& info);

// Decodes options sent by the page. A missing or null member is false; null is all false.
// Error: which member has the wrong kind.
Result<ScanOptions> scanOptionsFromJson(const nlohmann::json& value);

// Decodes one stored history record. Missing or null members are empty or zero; other members
// are ignored. Error: which member has the wrong kind.
Result<ScanRecord> scanRecordFromJson(const nlohmann::json& value);

}  // namespace kelva
