/*
 * Tests the builders that turn an engine Report into the UI's scan result. fileRow labels one
 * file, shortLabel names a scan's roots, buildRows lays out groups with an action and a reason per
 * file plus totals, historyRecord condenses a result, and toJson fixes each record's member order.
 * buildRows also fills a KnownPaths map with every path it shows, and the tests check that map
 * against the rows. Two helpers build the inputs: file makes a FileInfo with a path and a size,
 * and group assembles a Group from a keeper, copies, files for review and hard links.
 */
#include "service/rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/service/recording_support.h"

namespace kelva {
namespace {

// Only Path and Size are set; the other fields keep their defaults.
FileRef file(const std::string& path, int64_t size = 100000) {
  auto f = std::make_shared<FileInfo>();
  f->Path = path;
  f->Size = size;
  return f;
}

// A group with keeper keep and the given copies, files for review and hard links.
Group group(const std::string& checksum, FileRef keep, std::vector<FileRef> remove,
            std::vector<FileRef> ambiguous = {}, std::vector<FileRef> aliases = {}) {
  Group g;
  // The group's size is taken from the keeper.
  g.Checksum = checksum;
  g.Size = keep->Size;
  g.Keep = keep;
  g.Files = {keep};
  // Files lists the keeper first, then the other files in list order. The keeper is not added a
  // second time when it also appears in a list, as r1 does in group bb.
  for (auto* list : {&remove, &ambiguous, &aliases}) {
    for (const FileRef& f : *list) {
      if (f != keep) g.Files.push_back(f);
    }
  }
  g.Delete = std::move(remove);
  g.Ambiguous = std::move(ambiguous);
  g.Aliases = std::move(aliases);
  return g;
}

TEST(FileRow, NamesExtensionAndFolderLabel) {
  // name is the last path part. ext is the text after its last dot, lowercased, and empty when the
  // name has no dot, so .profile gives profile while a dot in a folder name gives nothing. dir is
  // the holding root's last part joined with the folders below it.
  const struct {
    std::vector<std::string> roots;
    std::string path;
    std::string name, dir, ext;
  } cases[] = {
      {{"/h/Downloads"}, "/h/Downloads/Photo.JPG", "Photo.JPG", "Downloads", "jpg"},
      {{"/h/Downloads"},
       "/h/Downloads/a/b/archive.tar.gz",
       "archive.tar.gz",
       "Downloads/a/b",
       "gz"},
      {{"/h/Downloads"}, "/h/Downloads/README", "README", "Downloads", ""},
      {{"/h/Downloads"}, "/h/Downloads/.profile", ".profile", "Downloads", "profile"},
      {{"/h/Downloads"}, "/h/Downloads/old.stuff/notes", "notes", "Downloads/old.stuff", ""},
      {{"/h/Downloads"},
       "/h/Downloads/\xC3\x84RGER.\xC3\x84PFEL",
       "\xC3\x84RGER.\xC3\x84PFEL",
       "Downloads",
       "\xC3\xA4pfel"},
      // A deep scan of the root labels with the full folder path, without a doubled slash.
      {{"/"}, "/srv/data/x.bin", "x.bin", "/srv/data", "bin"},
      {{"/"}, "/x.bin", "x.bin", "/", "bin"},
      // Roots as received may carry a trailing slash; the label uses the cleaned root.
      {{"/h/Pictures/"}, "/h/Pictures/2024/x.png", "x.png", "Pictures/2024", "png"},
      // The first root that holds the file names it.
      {{"/h/Desktop", "/h/Documents"}, "/h/Documents/x", "x", "Documents", ""},
      {{"/h", "/h/Documents"}, "/h/Documents/x", "x", "h/Documents", ""},
      // A subfolder whose name merely begins with two dots is inside the root.
      {{"/h/Desktop"}, "/h/Desktop/..hidden/x", "x", "Desktop/..hidden", ""},
      // No root holds it.
      {{"/h/Desktop"}, "/h/Desktop2/x", "x", "", ""},
      {{"/h/Desktop"}, "/elsewhere/x", "x", "", ""},
  };
  for (const auto& c : cases) {
    KnownPaths known;
    FileRef f = file(c.path, 2048);
    // dev and ino are set so the test can see fileRow copy them, with the size, into the known map
    // under the path.
    f->dev = 7;
    f->ino = 42;
    // fileRow passes the action and the reason through unchanged.
    FileRow row = fileRow(known, c.roots, *f, "delete", "named as a copy");
    EXPECT_EQ(row.path, c.path);
    EXPECT_EQ(row.name, c.name) << c.path;
    EXPECT_EQ(row.dir, c.dir) << c.path;
    EXPECT_EQ(row.ext, c.ext) << c.path;
    EXPECT_EQ(row.size, 2048);
    // 2048 / 1024 = 2.00 KB.
    EXPECT_EQ(row.humanSize, "2.00 KB");
    EXPECT_EQ(row.action, "delete");
    EXPECT_EQ(row.reason, "named as a copy");
    EXPECT_EQ(known, (KnownPaths{{c.path, {2048, 7, 42}}}));
  }
}

TEST(ShortLabel, QuickJoinsNamesDeepShowsHomeAsTilde) {
  test::TempHome home;
  const std::string h = home.path();
  // A quick label joins the roots' last parts with a comma and a space, in the order given. A deep
  // label replaces the home prefix with ~ only at a folder boundary, so h + x/Pictures is left
  // whole.
  EXPECT_EQ(shortLabel("quick", {h + "/Desktop", h + "/Downloads", h + "/Documents"}),
            "Desktop, Downloads, Documents");
  EXPECT_EQ(shortLabel("quick", {h + "/Documents"}), "Documents");
  EXPECT_EQ(shortLabel("deep", {h}), "~");
  EXPECT_EQ(shortLabel("deep", {h + "/Pictures"}), "~/Pictures");
  EXPECT_EQ(shortLabel("deep", {h + "x/Pictures"}), h + "x/Pictures");
  EXPECT_EQ(shortLabel("deep", {"/media/usb"}), "/media/usb");
  ::unsetenv("HOME");
  // Without HOME there is nothing to shorten, so the path comes back as given.
  EXPECT_EQ(shortLabel("deep", {h + "/Pictures"}), h + "/Pictures");
}

TEST(BuildRows, ActionsReasonsAndTotals) {
  Report report;
  report.FilesScanned = 40;
  report.FilesHashed = 9;
  report.BytesHashed = 900;
  report.SymlinksSkipped = 1;
  report.EmptyFilesSkipped = 2;
  report.SmallFilesSkipped = 3;
  report.FoldersSkipped = 4;
  report.HiddenFilesSkipped = 5;
  report.CloudFilesSkipped = 6;
  report.Warnings = {"could not read /r/locked: permission denied"};
  FileRef keep = file("/r/a.bin", 3000), copy = file("/r/a (1).bin", 3000);
  FileRef link = file("/r/a-link.bin", 3000);
  FileRef r1 = file("/r/b.bin", 1000), r2 = file("/r/c.bin", 1000),
          hidden = file("/r/b copy.bin", 1000);
  FileRef lonely = file("/r/d.bin", 500), lonelyLink = file("/r/e.bin", 500);
  // Group aa has a copy to delete and a hard link. In group bb, r1 is the keeper and also sits in
  // the review list with r2, beside the copy hidden. Group cc has only a hard link.
  report.Groups = {group("aa", keep, {copy}, {}, {link}), group("bb", r1, {hidden}, {r1, r2}),
                   group("cc", lonely, {}, {}, {lonelyLink})};

  // Totals worked out: reclaimable is the two deleted copies, 3000 + 1000 = 4000, shown as 4000 /
  // 1024 = 3.91 KB, and hard links add nothing. deleteCount 2 counts the copy in aa and hidden in
  // bb. reviewCount 1 counts bb as one group, though it holds two files for review.
  ScanRows rows = buildRows(report, "scan-1", "deep", {"/r"});
  const ScanResult& r = rows.result;
  EXPECT_EQ(r.id, "scan-1");
  EXPECT_EQ(r.mode, "deep");
  EXPECT_EQ(r.roots, std::vector<std::string>{"/r"});
  EXPECT_EQ(r.groupsShown, 3);
  EXPECT_EQ(r.groupsTotal, 3);
  EXPECT_EQ(r.deleteCount, 2);
  EXPECT_EQ(r.reviewCount, 1);
  EXPECT_EQ(r.reclaimable, 4000);
  EXPECT_EQ(r.humanReclaimable, "3.91 KB");
  EXPECT_EQ(r.warnings, report.Warnings);
  EXPECT_EQ(r.filesScanned, 40);
  EXPECT_EQ(r.filesHashed, 9);
  EXPECT_EQ(r.bytesHashed, 900);
  // The six skip counts are copied one by one: 1 + 2 + 3 + 4 + 5 + 6 = 21.
  EXPECT_EQ(r.symlinksSkipped + r.emptyFilesSkipped + r.smallFilesSkipped + r.foldersSkipped +
                r.hiddenFilesSkipped + r.cloudFilesSkipped,
            21);

  auto actions = [](const GroupRow& g) {
    std::vector<std::string> out;
    for (const FileRow& f : g.files) out.push_back(f.action + " " + f.name + " (" + f.reason + ")");
    return out;
  };
  ASSERT_EQ(r.groups.size(), 3u);
  EXPECT_EQ(r.groups[0].id, 1);
  EXPECT_EQ(r.groups[0].checksum, "aa");
  EXPECT_EQ(r.groups[0].size, 3000);
  // 3000 / 1024 = 2.93 KB.
  EXPECT_EQ(r.groups[0].humanSize, "2.93 KB");
  EXPECT_EQ(r.groups[0].reclaimable, 3000);
  EXPECT_FALSE(r.groups[0].needsReview);
  EXPECT_EQ(
      actions(r.groups[0]),
      (std::vector<std::string>{"keep a.bin (original)", "delete a (1).bin (named as a copy)",
                                "link a-link.bin (hard link \u2014 removing it frees nothing)"}));
  // A group left for review shows its ambiguous files, keeper first; its copy has no row but
  // still counts.
  EXPECT_EQ(r.groups[1].id, 2);
  EXPECT_TRUE(r.groups[1].needsReview);
  EXPECT_EQ(r.groups[1].reclaimable, 1000);
  EXPECT_EQ(actions(r.groups[1]),
            (std::vector<std::string>{"review b.bin (nothing marks either file as the copy)",
                                      "review c.bin (nothing marks either file as the copy)"}));
  // Only hard links beside the keeper: nothing to free.
  EXPECT_EQ(r.groups[2].reclaimable, 0);
  EXPECT_EQ(actions(r.groups[2]),
            (std::vector<std::string>{"keep d.bin (original)",
                                      "link e.bin (hard link \u2014 removing it frees nothing)"}));

  // Every row's path is known with its size; the copy without a row is not.
  EXPECT_EQ(rows.known, (KnownPaths{{"/r/a.bin", {3000}},
                                    {"/r/a (1).bin", {3000}},
                                    {"/r/a-link.bin", {3000}},
                                    {"/r/b.bin", {1000}},
                                    {"/r/c.bin", {1000}},
                                    {"/r/d.bin", {500}},
                                    {"/r/e.bin", {500}}}));

  // The history record takes its label from the deep root and leaves the start time and the trash
  // totals at empty values.
  ScanRecord record = historyRecord(r);
  EXPECT_EQ(record.id, "scan-1");
  EXPECT_EQ(record.shortLabel, "/r");
  EXPECT_EQ(record.filesScanned, 40);
  EXPECT_EQ(record.duplicateGroups, 3);
  EXPECT_EQ(record.reclaimable, 4000);
  EXPECT_EQ(record.humanReclaimable, "3.91 KB");
  EXPECT_EQ(record.startedAt, "");
  EXPECT_EQ(record.trashedFiles, 0);
  EXPECT_EQ(record.humanTrashed, "");
}

TEST(BuildRows, NothingFoundIsAnEmptyListAndNullWarnings) {
  // An empty Report gives no groups and no known paths, and zero bytes prints as 0 B.
  ScanRows rows = buildRows(Report{}, "scan-2", "quick", {"/h/Desktop"});
  EXPECT_TRUE(rows.result.groups.empty());
  EXPECT_TRUE(rows.known.empty());
  EXPECT_EQ(rows.result.humanReclaimable, "0 B");
  nlohmann::ordered_json json = toJson(rows.result);
  EXPECT_EQ(json["groups"], nlohmann::ordered_json::array());
  EXPECT_EQ(json["groupsShown"], 0);
  EXPECT_EQ(json["groupsTotal"], 0);
  // warnings is null when the Report had none, while groups stays an empty array.
  EXPECT_TRUE(json["warnings"].is_null());
}

TEST(BuildRows, CapsRowsAt500ButTotalsCoverEveryGroup) {
  Report report;
  // 501 groups, each a keeper and one copy of 70000 bytes.
  for (int i = 0; i < 501; ++i) {
    const std::string n = std::to_string(i);
    report.Groups.push_back(
        group("sum" + n, file("/r/" + n + ".bin", 70000), {file("/r/" + n + " copy.bin", 70000)}));
  }
  ScanRows rows = buildRows(report, "scan-3", "deep", {"/r"});
  // Rows stop after 500 groups, with ids 1 to 500, while groupsTotal, deleteCount and reclaimable
  // (501 * 70000 = 35070000) cover all 501.
  ASSERT_EQ(rows.result.groups.size(), 500u);
  EXPECT_EQ(rows.result.groups.front().id, 1);
  EXPECT_EQ(rows.result.groups.back().id, 500);
  EXPECT_EQ(rows.result.groupsShown, 500);
  EXPECT_EQ(rows.result.groupsTotal, 501);
  EXPECT_EQ(rows.result.deleteCount, 501);
  EXPECT_EQ(rows.result.reclaimable, 501 * 70000);
  // Known paths come only from shown rows: 500 groups of two files make 1000. The copy in the
  // 500th group, index 499, is known; the copy in the 501st is not.
  EXPECT_EQ(rows.known.size(), 1000u);
  EXPECT_TRUE(rows.known.count("/r/499 copy.bin"));
  EXPECT_FALSE(rows.known.count("/r/500 copy.bin"));
  // The history record counts every group, not only the shown ones.
  EXPECT_EQ(historyRecord(rows.result).duplicateGroups, 501);
}

TEST(Records, JsonMembersInContractOrder) {
  auto keys = [](const nlohmann::ordered_json& object) {
    std::vector<std::string> out;
    for (auto it = object.begin(); it != object.end(); ++it) out.push_back(it.key());
    return out;
  };
  using V = std::vector<std::string>;
  // A default-built record still emits every member, so the key order can be checked without any
  // data.
  EXPECT_EQ(keys(toJson(FileRow{})),
            (V{"path", "name", "dir", "size", "humanSize", "action", "reason", "ext"}));
  EXPECT_EQ(keys(toJson(GroupRow{})),
            (V{"id", "checksum", "size", "humanSize", "reclaimable", "needsReview", "files"}));
  EXPECT_EQ(keys(toJson(ScanResult{})), (V{"id",
                                           "mode",
                                           "roots",
                                           "groups",
                                           "groupsShown",
                                           "groupsTotal",
                                           "filesScanned",
                                           "filesHashed",
                                           "bytesHashed",
                                           "symlinksSkipped",
                                           "emptyFilesSkipped",
                                           "smallFilesSkipped",
                                           "foldersSkipped",
                                           "hiddenFilesSkipped",
                                           "cloudFilesSkipped",
                                           "deleteCount",
                                           "reviewCount",
                                           "reclaimable",
                                           "humanReclaimable",
                                           "warnings"}));
  EXPECT_EQ(keys(toJson(ScanRecord{})),
            (V{"id", "mode", "roots", "shortLabel", "startedAt", "filesScanned", "duplicateGroups",
               "reclaimable", "humanReclaimable", "trashedFiles", "trashedBytes", "humanTrashed"}));
  EXPECT_EQ(keys(toJson(DiskInfo{})),
            (V{"path", "name", "internal", "totalBytes", "freeBytes", "humanTotal", "humanFree"}));
  EXPECT_EQ(keys(toJson(QuickFolder{})), (V{"name", "path", "exists"}));
  EXPECT_EQ(keys(toJson(TrashResult{})), (V{"trashed", "freed", "failed"}));
  EXPECT_EQ(keys(toJson(AppInfo{})), (V{"version", "onboarded"}));
  // Lists the service never filled are null; the others are arrays even when empty.
  EXPECT_TRUE(toJson(TrashResult{})["failed"].is_null());
  // Once failed has an entry, it becomes an array.
  EXPECT_EQ(toJson(TrashResult{1, 2, {"x: y"}})["failed"], nlohmann::ordered_json({"x: y"}));
  EXPECT_TRUE(toJson(ScanRecord{})["roots"].is_array());
  EXPECT_TRUE(toJson(GroupRow{})["files"].is_array());
}

}  // namespace
}  // namespace kelva
