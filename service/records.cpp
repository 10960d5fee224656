/*
 * Converts the page records to ordered JSON, and decodes the two records that come back as JSON.
 * Each toJson writes members in a fixed order, with nested rows going through rowList and optional
 * lists through listOrNull. The decoders walk a fixed table of member names and read each one
 * through a typed reader; that reader skips missing or null members and stops at the first member
 * of the wrong kind.
 */
#include "service/records.h"

#include <limits>

namespace kelva {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// A list that is null when nothing was put in it.
ordered_json listOrNull(const std::vector<std::string>& items) {
  // An empty list is written as null rather than [], which is what the page gets for empty
  // warnings or failed paths.
  if (items.empty()) return nullptr;
  return items;
}

// Unlike listOrNull, this always yields an array, so a result with no groups still has "groups":
// [].
template <typename Row>
ordered_json rowList(const std::vector<Row>& rows) {
  ordered_json list = ordered_json::array();
  for (const Row& row : rows) list.push_back(toJson(row));
  return list;
}

// Wraps the key in double quotes for error messages, e.g. "skipHidden" must be a boolean.
std::string quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

// Member key of object as a bool; missing or null leaves out unchanged.
Status readBool(const json& object, std::string_view key, bool& out) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  // A wrong kind leaves out untouched and returns the error.
  if (!it->is_boolean()) return Error{quoted(key) + " must be a boolean"};
  out = it->get<bool>();
  return std::nullopt;
}

Status readString(const json& object, std::string_view key, std::string& out) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) return Error{quoted(key) + " must be a string"};
  out = it->get<std::string>();
  return std::nullopt;
}

Status readInteger(const json& object, std::string_view key, int64_t& out) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (it->is_number_integer()) {
    out = it->get<int64_t>();
    return std::nullopt;
  }
  if (it->is_number_unsigned() &&
      it->get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max())) {
    out = int64_t(it->get<uint64_t>());
    return std::nullopt;
  }
  // A fractional number such as 1.5, a string, a boolean, a list or an object ends here.
  return Error{quoted(key) + " must be an integer"};
}

Status readStrings(const json& object, std::string_view key, std::vector<std::string>& out) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  Error wrong{quoted(key) + " must be a list of strings"};
  if (!it->is_array()) return wrong;
  // Clearing only after the array check means a list replaces earlier contents instead of
  // appending to them; a bad item midway returns with out partly filled, though scanRecordFromJson
  // then discards the record.
  out.clear();
  for (const json& item : *it) {
    // A null item becomes an empty string, keeping its place.
    if (item.is_null()) {
      out.emplace_back();
    } else if (item.is_string()) {
      out.push_back(item.get<std::string>());
    } else {
      return wrong;
    }
  }
  return std::nullopt;
}

}  // namespace

// Each brace pair is a string key with a value, so nlohmann builds an object, and ordered_json
// keeps the members in the written order.
ordered_json toJson(const FileRow& row) {
  return {{"path", row.path},
          {"name", row.name},
          {"dir", row.dir},
          {"size", row.size},
          {"humanSize", row.humanSize},
          {"action", row.action},
          {"reason", row.reason},
          {"ext", row.ext}};
}

ordered_json toJson(const GroupRow& row) {
  return {{"id", row.id},
          {"checksum", row.checksum},
          {"size", row.size},
          {"humanSize", row.humanSize},
          {"reclaimable", row.reclaimable},
          {"needsReview", row.needsReview},
          {"files", rowList(row.files)}};
}

// roots is written as a list even when it is empty; only warnings goes through listOrNull.
ordered_json toJson(const ScanResult& r) {
  return {{"id", r.id},
          {"mode", r.mode},
          {"roots", r.roots},
          {"groups", rowList(r.groups)},
          {"groupsShown", r.groupsShown},
          {"groupsTotal", r.groupsTotal},
          {"filesScanned", r.filesScanned},
          {"filesHashed", r.filesHashed},
          {"bytesHashed", r.bytesHashed},
          {"symlinksSkipped", r.symlinksSkipped},
          {"emptyFilesSkipped", r.emptyFilesSkipped},
          {"smallFilesSkipped", r.smallFilesSkipped},
          {"foldersSkipped", r.foldersSkipped},
          {"hiddenFilesSkipped", r.hiddenFilesSkipped},
          {"cloudFilesSkipped", r.cloudFilesSkipped},
          {"deleteCount", r.deleteCount},
          {"reviewCount", r.reviewCount},
          {"reclaimable", r.reclaimable},
          {"humanReclaimable", r.humanReclaimable},
          {"warnings", listOrNull(r.warnings)}};
}

ordered_json toJson(const ScanRecord& r) {
  return {{"id", r.id},
          {"mode", r.mode},
          {"roots", r.roots},
          {"shortLabel", r.shortLabel},
          {"startedAt", r.startedAt},
          {"filesScanned", r.filesScanned},
          {"duplicateGroups", r.duplicateGroups},
          {"reclaimable", r.reclaimable},
          {"humanReclaimable", r.humanReclaimable},
          {"trashedFiles", r.trashedFiles},
          {"trashedBytes", r.trashedBytes},
          {"humanTrashed", r.humanTrashed}};
}

ordered_json toJson(const DiskInfo& d) {
  return {{"path", d.path},           {"name", d.name},
          {"internal", d.internal},   {"totalBytes", d.totalBytes},
          {"freeBytes", d.freeBytes}, {"humanTotal", d.humanTotal},
          {"humanFree", d.humanFree}};
}

ordered_json toJson(const QuickFolder& f) {
  return {{"name", f.name}, {"path", f.path}, {"exists", f.exists}};
}

ordered_json toJson(const TrashResult& r) {
  return {{"trashed", r.trashed}, {"freed", r.freed}, {"failed", listOrNull(r.failed)}};
}

ordered_json toJson(const AppInfo& info) {
  return {{"version", info.version}, {"onboarded", info.onboarded}};
}

// Starting from defaults means a missing member stays false; keys other than the four are ignored.
Result<ScanOptions> scanOptionsFromJson(const json& value) {
  ScanOptions options;
  if (value.is_null()) return options;
  if (!value.is_object()) return Error{"options must be an object"};
  // Each pair holds a member name and a pointer into options, so one readBool call per pair fills
  // the struct; the first wrong kind returns its error, and the later switches are not read.
  for (auto [key, field] : {std::pair{"skipHidden", &options.skipHidden},
                            std::pair{"skipDevFolders", &options.skipDevFolders},
                            std::pair{"skipSystem", &options.skipSystem},
                            std::pair{"skipCloudOnly", &options.skipCloudOnly}}) {
    if (Status s = readBool(value, key, *field)) return *s;
  }
  return options;
}

// A null record decodes to the empty record: empty strings, zero counts and no roots.
Result<ScanRecord> scanRecordFromJson(const json& value) {
  ScanRecord r;
  if (value.is_null()) return r;
  if (!value.is_object()) return Error{"a scan record must be an object"};
  for (auto [key, field] :
       {std::pair{"id", &r.id}, std::pair{"mode", &r.mode}, std::pair{"shortLabel", &r.shortLabel},
        std::pair{"startedAt", &r.startedAt}, std::pair{"humanReclaimable", &r.humanReclaimable},
        std::pair{"humanTrashed", &r.humanTrashed}}) {
    if (Status s = readString(value, key, *field)) return *s;
  }
  for (auto [key, field] :
       {std::pair{"filesScanned", &r.filesScanned},
        std::pair{"duplicateGroups", &r.duplicateGroups}, std::pair{"reclaimable", &r.reclaimable},
        std::pair{"trashedFiles", &r.trashedFiles}, std::pair{"trashedBytes", &r.trashedBytes}}) {
    if (Status s = readInteger(value, key, *field)) return *s;
  }
  // roots is read last, after the strings and integers, so an error in an earlier member is
  // reported first even if roots is also wrong.
  if (Status s = readStrings(value, "roots", r.roots)) return *s;
  return r;
}

}  // namespace kelva
