// The report's JSON form: the keys of the engine's records, in their order.
#include "engine/report_json.h"

#include <nlohmann/json.hpp>

namespace kelva {
namespace {

using json = nlohmann::ordered_json;

json fileJson(const FileRef& f) {
  if (!f) return nullptr;
  return json{
      {"path", f->Path}, {"checksum", f->Checksum}, {"size", f->Size}, {"priority", f->Priority}};
}

// A list that was never filled is null.
json filesJson(const std::vector<FileRef>& files) {
  if (files.empty()) return nullptr;
  json list = json::array();
  for (const FileRef& f : files) list.push_back(fileJson(f));
  return list;
}

json groupJson(const Group& g) {
  json j{{"checksum", g.Checksum},
         {"size", g.Size},
         {"keep", fileJson(g.Keep)},
         {"delete", filesJson(g.Delete)}};
  if (!g.Ambiguous.empty()) j["ambiguous"] = filesJson(g.Ambiguous);
  if (!g.Aliases.empty()) j["aliases"] = filesJson(g.Aliases);
  return j;
}

}  // namespace

std::string reportToJson(const Report& r) {
  json j{{"root", r.Root},
         {"roots", r.Roots},
         {"files_scanned", r.FilesScanned},
         {"files_hashed", r.FilesHashed},
         {"bytes_hashed", r.BytesHashed},
         {"symlinks_skipped", r.SymlinksSkipped},
         {"empty_files_skipped", r.EmptyFilesSkipped},
         {"small_files_skipped", r.SmallFilesSkipped},
         {"folders_skipped", r.FoldersSkipped},
         {"hidden_files_skipped", r.HiddenFilesSkipped},
         {"cloud_files_skipped", r.CloudFilesSkipped},
         {"groups", nullptr}};
  if (!r.Groups.empty()) {
    json groups = json::array();
    for (const Group& g : r.Groups) groups.push_back(groupJson(g));
    j["groups"] = std::move(groups);
  }
  if (!r.Warnings.empty()) j["warnings"] = r.Warnings;
  // Names that are not valid UTF-8 are written with U+FFFD in place of the bad bytes.
  return j.dump(2, ' ', false, json::error_handler_t::replace);
}

}  // namespace kelva
