/*
 * Checks the JSON text that reportToJson writes. It covers the order and values of the top-level
 * counters and how each duplicate group lists its keeper, deletes, aliases and review files. It
 * also checks that bytes which are not UTF-8 still give valid JSON. ordered_json keeps keys in
 * written order, so keysOf can check that order.
 */
#include "engine/report_json.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/keeper.h"

namespace kelva {
namespace {

using json = nlohmann::ordered_json;

std::vector<std::string> keysOf(const json& j) {
  std::vector<std::string> keys;
  for (const auto& item : j.items()) keys.push_back(item.key());
  return keys;
}

// Every file gets the same 64-character checksum, size 70000 and device 1, so files given the same
// ino are hard links of each other.
FileRef file(std::string path, int64_t priority, uint64_t ino) {
  return std::make_shared<FileInfo>(
      FileInfo{std::move(path), std::string(64, 'a'), 70000, priority, 1, ino});
}

// Counters are set to 1 through 9 in key order, so a swapped field shows up as a wrong number.
// Groups is never filled, so "groups" is written as null, and with no warnings that key is left
// out.
TEST(ReportJson, WritesEveryCounterAndNullForListsNeverFilled) {
  Report r;
  r.Root = "/r";
  r.Roots = {"/r", "/s"};
  r.FilesScanned = 1;
  r.FilesHashed = 2;
  r.BytesHashed = 3;
  r.SymlinksSkipped = 4;
  r.EmptyFilesSkipped = 5;
  r.SmallFilesSkipped = 6;
  r.FoldersSkipped = 7;
  r.HiddenFilesSkipped = 8;
  r.CloudFilesSkipped = 9;
  json j = json::parse(reportToJson(r));
  EXPECT_EQ(keysOf(j),
            (std::vector<std::string>{"root", "roots", "files_scanned", "files_hashed",
                                      "bytes_hashed", "symlinks_skipped", "empty_files_skipped",
                                      "small_files_skipped", "folders_skipped",
                                      "hidden_files_skipped", "cloud_files_skipped", "groups"}));
  EXPECT_EQ(j["root"], "/r");
  EXPECT_EQ(j["roots"], json({"/r", "/s"}));
  int64_t expected = 1;
  for (const char* key :
       {"files_scanned", "files_hashed", "bytes_hashed", "symlinks_skipped", "empty_files_skipped",
        "small_files_skipped", "folders_skipped", "hidden_files_skipped", "cloud_files_skipped"}) {
    EXPECT_EQ(j[key], expected++) << key;
  }
  EXPECT_TRUE(j["groups"].is_null());
}

TEST(ReportJson, WritesGroupsWithTheirRolesAndWarnings) {
  Report r;
  r.Roots = {"/r"};
  // Copies and links, no review: "ambiguous" left out.
  r.Groups.push_back(
      classify("s1", {file("/r/a", 0, 1), file("/r/a (1)", 1001, 2), file("/r/hard", 0, 1)}));
  // Review only: "delete" null, "aliases" left out.
  r.Groups.push_back(classify("s2", {file("/r/x", 0, 3), file("/r/y", 0, 4)}));
  // A non-empty warning list adds a "warnings" key after "groups".
  r.Warnings = {"could not process /r/z: no such file or directory"};
  json j = json::parse(reportToJson(r));

  EXPECT_EQ(keysOf(j).back(), "warnings");
  EXPECT_EQ(j["warnings"], json({"could not process /r/z: no such file or directory"}));
  ASSERT_EQ(j["groups"].size(), 2u);

  const json& first = j["groups"][0];
  EXPECT_EQ(keysOf(first),
            (std::vector<std::string>{"checksum", "size", "keep", "delete", "aliases"}));
  EXPECT_EQ(first["checksum"], "s1");
  EXPECT_EQ(first["size"], 70000);
  // Each file object repeats the group's checksum and size and adds the file's own priority.
  EXPECT_EQ(first["keep"], json({{"path", "/r/a"},
                                 {"checksum", std::string(64, 'a')},
                                 {"size", 70000},
                                 {"priority", 0}}));
  EXPECT_EQ(keysOf(first["keep"]),
            (std::vector<std::string>{"path", "checksum", "size", "priority"}));
  // /r/hard shares inode 1 with the keeper, so it becomes an alias rather than a delete, while
  // "/r/a (1)" scores 1001 and is deleted.
  ASSERT_EQ(first["delete"].size(), 1u);
  EXPECT_EQ(first["delete"][0]["path"], "/r/a (1)");
  EXPECT_EQ(first["delete"][0]["priority"], 1001);
  ASSERT_EQ(first["aliases"].size(), 1u);
  EXPECT_EQ(first["aliases"][0]["path"], "/r/hard");

  // The empty delete list is written as null, while an empty aliases or ambiguous list is left
  // out, so the two groups differ in their keys.
  const json& second = j["groups"][1];
  EXPECT_EQ(keysOf(second),
            (std::vector<std::string>{"checksum", "size", "keep", "delete", "ambiguous"}));
  EXPECT_TRUE(second["delete"].is_null());
  ASSERT_EQ(second["ambiguous"].size(), 2u);
  EXPECT_EQ(second["ambiguous"][0]["path"], "/r/x");
  EXPECT_EQ(second["ambiguous"][1]["path"], "/r/y");
}

TEST(ReportJson, ReplacesBytesThatAreNotUtf8) {
  Report r;
  r.Root = "/r/caf\xE9";
  r.Roots = {r.Root};
  r.Warnings = {"could not read /r/\xFF\xFE: permission denied"};
  std::string text = reportToJson(r);
  // Each invalid byte becomes one replacement sequence, so the two bad bytes in the warning give
  // two; the ASCII text around them is unchanged.
  json j = json::parse(text);  // throws on invalid UTF-8
  EXPECT_EQ(j["root"], "/r/caf\xEF\xBF\xBD");
  EXPECT_EQ(j["warnings"][0], "could not read /r/\xEF\xBF\xBD\xEF\xBF\xBD: permission denied");
}

}  // namespace
}  // namespace kelva
