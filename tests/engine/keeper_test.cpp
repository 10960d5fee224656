/*
 * Unit tests for the keeper logic. sortFiles orders files by score, then by path bytes. classify
 * splits one checksum group into a keeper, copies to delete, files needing review and hard-link
 * aliases. sortGroups and the report totals then rank and sum those groups. Test files get a fixed
 * size of 100 and an empty checksum, and each test sets device and inode to make or deny hard
 * links.
 */
#include "engine/keeper.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/report.h"

namespace kelva {
namespace {

// Priority is the score that sortFiles and classify read; dev and ino are the values compared to
// find hard links of the keeper.
FileRef file(std::string path, int64_t priority = 0, uint64_t dev = 1, uint64_t ino = 0) {
  return std::make_shared<FileInfo>(FileInfo{.Path = std::move(path),
                                             .Checksum = "",
                                             .Size = 100,
                                             .Priority = priority,
                                             .dev = dev,
                                             .ino = ino});
}

std::vector<std::string> pathsOf(const std::vector<FileRef>& files) {
  std::vector<std::string> out;
  for (const FileRef& f : files) out.push_back(f->Path);
  return out;
}

TEST(SortFiles, OrdersByScoreThenPathBytes) {
  std::vector<FileRef> files = {file("/d/b", 1001), file("/d/\xC3\xA9"), file("/d/z"), file("/d/B"),
                                file("/d/a", 300)};
  sortFiles(files);
  // Bytes compare unsigned: "B" (0x42) < "z" (0x7A) < "é" (0xC3 0xA9).
  EXPECT_EQ(pathsOf(files),
            (std::vector<std::string>{"/d/B", "/d/z", "/d/\xC3\xA9", "/d/a", "/d/b"}));
}

// Trace: a is kept and b shares its device 7 and inode 40, so b is an alias. c and e score 0 like
// the keeper, so they join it under review; e has inode 40 but device 8. d scores 1001 and is the
// only delete, freeing 100 bytes.
TEST(Classify, RecognisesHardLinksOfTheKeeperOnly) {
  // b is a link of the keeper; c and d are links of each other, not of the keeper.
  Group g = classify("sum", {file("/d/a", 0, 7, 40), file("/d/b", 0, 7, 40), file("/d/c", 0, 7, 41),
                             file("/d/d", 1001, 7, 41), file("/d/e", 0, 8, 40)});
  EXPECT_EQ(g.Keep->Path, "/d/a");
  EXPECT_EQ(g.Size, 100);
  EXPECT_EQ(g.Checksum, "sum");
  EXPECT_EQ(g.Files.size(), 5u);
  EXPECT_EQ(pathsOf(g.Aliases), (std::vector<std::string>{"/d/b"}));
  EXPECT_EQ(pathsOf(g.Ambiguous), (std::vector<std::string>{"/d/a", "/d/c", "/d/e"}));
  EXPECT_EQ(pathsOf(g.Delete), (std::vector<std::string>{"/d/d"}));
  EXPECT_TRUE(NeedsReview(g));
  EXPECT_EQ(Reclaimable(g), 100);
}

// With device and inode both zero, equal values prove nothing, so the two 0-score files go to
// review and only the higher-scoring c is deleted.
TEST(Classify, NeverTakesAFileWithoutIdentityForALink) {
  Group g = classify("sum", {file("/d/a", 0, 0, 0), file("/d/b", 0, 0, 0), file("/d/c", 5, 0, 0)});
  EXPECT_TRUE(g.Aliases.empty());
  EXPECT_EQ(pathsOf(g.Ambiguous), (std::vector<std::string>{"/d/a", "/d/b"}));
  EXPECT_EQ(pathsOf(g.Delete), (std::vector<std::string>{"/d/c"}));
}

// Builds a keeper /k scoring 0 and copies scoring 1001; with review it adds a second 0-score file
// that ties the keeper. Every file is resized through the shared pointer, so Reclaimable is size
// times copies.
Group group(std::string checksum, int64_t size, int copies, bool review = false) {
  std::vector<FileRef> files = {file("/k")};
  for (int i = 0; i < copies; ++i) files.push_back(file("/c" + std::to_string(i), 1001));
  if (review) files.push_back(file("/r"));
  for (const FileRef& f : files) f->Size = size;
  return classify(checksum, files);
}

// Reclaimable per group: e 0, d 100×1, c 50×2 = 100, a 300, b 0, f 30×1; a tie falls back to
// checksum order.
TEST(SortGroups, OrdersByReclaimableThenChecksum) {
  std::vector<Group> groups = {group("e", 10, 0, true), group("d", 100, 1),      group("c", 50, 2),
                               group("a", 300, 1),      group("b", 10, 0, true), group("f", 30, 1)};
  sortGroups(groups);
  std::vector<std::string> order;
  for (const Group& g : groups) order.push_back(g.Checksum);
  // 300; then 100 twice, "c" before "d"; then 30; the groups that free nothing last.
  EXPECT_EQ(order, (std::vector<std::string>{"a", "c", "d", "f", "b", "e"}));
}

TEST(ReportFigures, SumOverGroups) {
  Report empty;
  EXPECT_EQ(DeleteCount(empty), 0);
  EXPECT_EQ(ReviewCount(empty), 0);
  EXPECT_EQ(TotalReclaimable(empty), 0);

  // Group a frees 100×2 = 200 with two deletes, b frees 7 with one delete and needs review, and c
  // frees nothing and needs review: 3 deletes, 2 reviews, 207 bytes.
  Report r;
  r.Groups = {group("a", 100, 2), group("b", 7, 1, true), group("c", 5, 0, true)};
  EXPECT_EQ(DeleteCount(r), 3);
  EXPECT_EQ(ReviewCount(r), 2);
  EXPECT_EQ(TotalReclaimable(r), 207);
}

}  // namespace
}  // namespace kelva
