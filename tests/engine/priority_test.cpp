/*
 * Tests the name scoring that decides which duplicate to keep. nameStem lower-cases a file name
 * and drops its last extension. copyMarkers finds copy numbers at the end of that stem.
 * calculateFilePriority scores one path alone, and rankWithinGroup rescores a group so that a
 * plain trailing number counts once a twin has the bare stem. The last test feeds ranked groups
 * through sortFiles and classify to check keeper, deletes, reviews and aliases together.
 */
#include "engine/priority.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/keeper.h"
#include "engine/unicode_case.h"

namespace kelva {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// A name whose only dot is its first character, as .profile, has an empty stem. Only the last
// extension goes, so archive.tar.gz keeps ".tar".
TEST(NameStem, LowerCasesTheLastElementAndCutsTheLastExtension) {
  struct Case {
    std::string path, stem;
  };
  const Case cases[] = {
      {"/d/Report (1).PDF", "report (1)"},
      {"/d/archive.tar.gz", "archive.tar"},
      {"/home/u/.profile", ""},
      {"/d/README", "readme"},
      {"/d/dir.d/Makefile", "makefile"},
      {"relative/ÉTÉ.txt", "été"},
      {"/d/ΣΟΦΙΑ.txt", "σοφια"},
      {"/d/ПРИВЕТ Мир.txt", "привет мир"},
      {"/d/\u212A\u0130.bin", "ki"},  // Kelvin sign, I with dot above: simple mappings
      {"/d/ẞ Ǆ.txt", "ß ǆ"},
  };
  for (const Case& c : cases) EXPECT_EQ(nameStem(c.path), c.stem) << c.path;
}

TEST(NameStem, KeepsBytesThatAreNotUtf8) {
  // A lone Latin-1 byte, an overlong "/", an encoded surrogate and a cut-off sequence.
  EXPECT_EQ(lowerCase("CAF\xC9 \xC0\xAF \xED\xA0\x80 \xE2\x82"),
            "caf\xC9 \xC0\xAF \xED\xA0\x80 \xE2\x82");
  // ASCII letters are lowered around the stray byte, and the extension is cut as usual.
  EXPECT_EQ(nameStem("/d/PHOTO\xFF (2).JPG"), "photo\xFF (2)");
}

// Each marker holds the stem before it, its number and whether it is firm. "(n)" and "copy" are
// firm, with a bare "copy" meaning 1; a number after "_" or a space is not. "photo copy 3" yields
// both readings. Only the last marker is read, so "a (1) (2)" keeps "a (1)" as its stem. A marker
// with nothing before it is no marker. A number past the int64 range falls back to 1, and leading
// zeros are dropped.
TEST(CopyMarkers, FindsTheMarkersAtTheEndOfAStem) {
  struct Case {
    std::string stem;
    std::vector<marker> markers;
  };
  const Case cases[] = {
      {"photo (2)", {{"photo", 2, true}}},
      {"photo(3)", {{"photo", 3, true}}},
      {"a (1) (2)", {{"a (1)", 2, true}}},
      {"photo copy", {{"photo", 1, true}}},
      {"my file - copy", {{"my file", 1, true}}},
      {"photo copy 3", {{"photo", 3, true}, {"photo copy", 3, false}}},
      {"x copy copy", {{"x copy", 1, true}}},
      {"img_0042", {{"img", 42, false}}},
      {"report 2020", {{"report", 2020, false}}},
      {"a_1_2", {{"a_1", 2, false}}},
      {"(3)", {}},
      {"copy", {}},
      {"2021", {}},
      {"copy of report", {}},
      {"photocopy", {}},
      // White space is tab, line feed, form feed, carriage return and space only.
      {"a\t\f\r\n(4)", {{"a", 4, true}}},
      {"a\v(4)", {{"a\v", 4, true}}},
      {"a\xC2\xA0(4)", {{"a\xC2\xA0", 4, true}}},
      // "." stops at a line feed, so a marker is not found across one.
      {"a\nb (5)", {}},
      {"a\nb", {}},
      {"\xFF\xFE copy 7", {{"\xFF\xFE", 7, true}, {"\xFF\xFE copy", 7, false}}},
      {"photo (99999999999999999999)", {{"photo", 1, true}}},
      {"photo (0009)", {{"photo", 9, true}}},
  };
  for (const Case& c : cases) {
    std::vector<marker> got = copyMarkers(c.stem);
    ASSERT_EQ(got.size(), c.markers.size()) << c.stem;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].stem, c.markers[i].stem) << c.stem;
      EXPECT_EQ(got[i].seq, c.markers[i].seq) << c.stem;
      EXPECT_EQ(got[i].firm, c.markers[i].firm) << c.stem;
    }
  }
}

// A firm marker numbered n scores 1000 + n, as "(1)" gives 1001 and "copy 3" gives 1003. The sum
// saturates: 9223372036854774806 + 1000 is kMax - 1, and anything from ...4807 up is kMax. A
// number too large to parse counts as 1, giving 1001. The other words shown score 300 or 500, and
// "x backup 2" still scores 500. A bare trailing number scores 0 until ranking.
TEST(CalculateFilePriority, ScoresTheNameAlone) {
  struct Case {
    std::string path;
    int64_t score;
  };
  const Case cases[] = {
      {"/d/report.pdf", 0},
      {"/d/report (1).pdf", 1001},
      {"/d/photo copy 3.jpg", 1003},
      {"/d/photo_2.jpg", 0},  // not firm: only a twin named "photo" makes it a copy
      {"/d/renew.txt", 300},
      {"/d/letter final.docx", 300},
      {"/d/photocopy.pdf", 500},
      {"/d/template.xlsx", 500},
      {"/d/Copy of report.pdf", 500},
      {"/d/x backup 2.zip", 500},
      {"/d/.profile", 0},
      {"/d/file (12345678901234567890).txt", 1001},
      {"/d/file (9223372036854775808).txt", 1001},  // one past the int64 limit
      {"/d/file (9223372036854774806).txt", kMax - 1},
      {"/d/file (9223372036854774807).txt", kMax},
      {"/d/file (9223372036854775000).txt", kMax},
      {"/d/file (9223372036854775807).txt", kMax},
      {"/d/BAD\xFF NAME (2).TXT", 1002},
  };
  for (const Case& c : cases) EXPECT_EQ(calculateFilePriority(c.path), c.score) << c.path;
}

// img is the bare stem of img_9223372036854775000, so ranking makes its number count; 1000 plus
// that number would overflow and is held at kMax.
TEST(RankWithinGroup, SaturatesAPlainTrailingNumberNearTheLimit) {
  std::vector<FileRef> files = {
      std::make_shared<FileInfo>(FileInfo{.Path = "/d/img.jpg", .Checksum = ""}),
      std::make_shared<FileInfo>(
          FileInfo{.Path = "/d/img_9223372036854775000.jpg", .Checksum = ""}),
  };
  rankWithinGroup(files);
  EXPECT_EQ(files[0]->Priority, 0);
  EXPECT_EQ(files[1]->Priority, kMax);
}

// Paths in hardLinks get inode 100 and the rest count up from 100. The first path, if not itself
// listed, therefore holds inode 100, and the listed paths become its links.
struct GroupCase {
  std::vector<std::string> paths;  // files; a path in hardLinks shares the first file's inode
  std::vector<std::string> hardLinks;
  std::vector<int64_t> scores;  // after ranking, in the order of paths
  std::string keep;
  std::vector<std::string> del, ambiguous, aliases;
};

std::vector<std::string> pathsOf(const std::vector<FileRef>& files) {
  std::vector<std::string> out;
  for (const FileRef& f : files) out.push_back(f->Path);
  return out;
}

TEST(KeeperChoice, SplitsGroupsByTheirNames) {
  // Traces: "a (1) (1)" and "a (1)" both score 1001, and their deletes follow byte order, with
  // space before '.'. IMG_0001 and IMG_0002 have no twin named img, so both stay 0 and go to
  // review. template's 500 loses to budget's 0 though the stems differ. song.mp3 is kept over
  // Song.mp3 by byte order of /m and /n, and both are reviewed. Stems are lower-cased, so "summary
  // copy" matches Summary.
  const GroupCase cases[] = {
      {{"/d/report.pdf", "/d/report (1).pdf"},
       {},
       {0, 1001},
       "/d/report.pdf",
       {"/d/report (1).pdf"},
       {},
       {}},
      {{"/d/report (2).pdf", "/d/report (1).pdf"},
       {},
       {1002, 1001},
       "/d/report (1).pdf",
       {"/d/report (2).pdf"},
       {},
       {}},
      {{"/d/report.pdf", "/d/report - copy.pdf", "/d/report - copy (2).pdf"},
       {},
       {0, 1001, 1002},
       "/d/report.pdf",
       {"/d/report - copy.pdf", "/d/report - copy (2).pdf"},
       {},
       {}},
      {{"/d/a.txt", "/d/a (1).txt", "/d/a (1) (1).txt"},
       {},
       {0, 1001, 1001},
       "/d/a.txt",
       {"/d/a (1) (1).txt", "/d/a (1).txt"},
       {},
       {}},
      {{"/b/notes.txt", "/a/notes.txt"},
       {},
       {0, 0},
       "/a/notes.txt",
       {},
       {"/a/notes.txt", "/b/notes.txt"},
       {}},
      {{"/d/IMG_0001.jpg", "/d/IMG_0002.jpg"},
       {},
       {0, 0},
       "/d/IMG_0001.jpg",
       {},
       {"/d/IMG_0001.jpg", "/d/IMG_0002.jpg"},
       {}},
      {{"/d/photo_2.jpg", "/d/photo.jpg"},
       {},
       {1002, 0},
       "/d/photo.jpg",
       {"/d/photo_2.jpg"},
       {},
       {}},
      {{"/e/summary copy.docx", "/d/Summary.DOCX"},
       {},
       {1001, 0},
       "/d/Summary.DOCX",
       {"/e/summary copy.docx"},
       {},
       {}},
      {{"/d/letter.docx", "/d/letter final.docx"},
       {},
       {0, 300},
       "/d/letter.docx",
       {"/d/letter final.docx"},
       {},
       {}},
      {{"/d/template.xlsx", "/d/budget.xlsx"},
       {},
       {500, 0},
       "/d/budget.xlsx",
       {"/d/template.xlsx"},
       {},
       {}},
      {{"/d/report.pdf", "/d/Copy of report.pdf"},
       {},
       {0, 500},
       "/d/report.pdf",
       {"/d/Copy of report.pdf"},
       {},
       {}},
      {{"/d/x backup 2.zip", "/d/x backup.zip"},
       {},
       {1002, 500},
       "/d/x backup.zip",
       {"/d/x backup 2.zip"},
       {},
       {}},
      {{"/m/song (1).mp3", "/n/Song.mp3", "/m/song.mp3"},
       {},
       {1001, 0, 0},
       "/m/song.mp3",
       {"/m/song (1).mp3"},
       {"/m/song.mp3", "/n/Song.mp3"},
       {}},
      {{"/d/a.txt", "/d/b.txt"}, {"/d/b.txt"}, {0, 0}, "/d/a.txt", {}, {}, {"/d/b.txt"}},
      {{"/d/2021 (1).pdf", "/d/2021.pdf"},
       {},
       {1001, 0},
       "/d/2021.pdf",
       {"/d/2021 (1).pdf"},
       {},
       {}},
      // Names that are not UTF-8 still match each other's stems.
      {{"/d/Ph\xF6to_3.jpg", "/d/ph\xF6to.jpg"},
       {},
       {1003, 0},
       "/d/ph\xF6to.jpg",
       {"/d/Ph\xF6to_3.jpg"},
       {},
       {}},
  };
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.paths.front());
    std::vector<FileRef> files;
    // Starting at 100 gives the first unlinked file the inode that the linked paths share.
    uint64_t ino = 100;
    for (const std::string& path : c.paths) {
      bool linked = std::find(c.hardLinks.begin(), c.hardLinks.end(), path) != c.hardLinks.end();
      files.push_back(std::make_shared<FileInfo>(FileInfo{.Path = path,
                                                          .Checksum = "",
                                                          .Size = 10,
                                                          .Priority = calculateFilePriority(path),
                                                          .dev = 1,
                                                          .ino = linked ? 100 : ino++}));
    }
    // Holds the same shared files in input order. Ranking writes Priority into them and sortFiles
    // reorders files, so this copy pairs each score with its path.
    std::vector<FileRef> inputOrder = files;
    rankWithinGroup(files);
    for (size_t i = 0; i < inputOrder.size(); ++i) {
      EXPECT_EQ(inputOrder[i]->Priority, c.scores[i]) << inputOrder[i]->Path;
    }
    // The files are sorted first, and the test expects classify to keep the first one and leave it
    // at the front of Files.
    sortFiles(files);
    Group g = classify("sum", files);
    EXPECT_EQ(g.Keep->Path, c.keep);
    EXPECT_EQ(g.Files.front(), g.Keep);
    EXPECT_EQ(pathsOf(g.Delete), c.del);
    EXPECT_EQ(pathsOf(g.Ambiguous), c.ambiguous);
    EXPECT_EQ(pathsOf(g.Aliases), c.aliases);
    EXPECT_EQ(NeedsReview(g), !c.ambiguous.empty());
    // Each file is 10 bytes and only deletes free space; aliases and reviewed files free nothing.
    EXPECT_EQ(Reclaimable(g), 10 * static_cast<int64_t>(c.del.size()));
  }
}

}  // namespace
}  // namespace kelva
