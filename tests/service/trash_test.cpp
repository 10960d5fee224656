/*
 * Tests MoveToTrash, RevealInFinder, ChooseDirectory and ShowAbout against scan results that come
 * from prepared engines. Each test writes real files under a temporary home, then runs a quick
 * scan so that a result stands. Next it changes the disk or the history and checks the JSON
 * answer, the newest history record, what the recording desktop was asked to trash or reveal, and
 * what is left on disk. Moves count the sizes the scan recorded, not the bytes on disk, and only
 * paths in the latest result are accepted.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "service/app.h"
#include "service/history.h"
#include "tests/service/recording_support.h"
#include "tests/service/scan_support.h"

namespace kelva {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// A result over real files in HOME/Desktop, with sizes as the scan measured them.
struct TrashTest : ::testing::Test {
  test::TempHome home;
  test::RecordingShell shell;
  test::RecordingDesktop desktop;

  // Desktop paths are the ones the quick scan's root covers.
  std::string desk(const std::string& name) { return home.at("Desktop/" + name); }

  // Creates the files and runs a quick scan whose engine reports them in groups.
  void scan(App& app, const std::vector<std::vector<std::pair<std::string, int64_t>>>& groups) {
    // Every file holds the 7 bytes "content", whatever size its group reports.
    for (const auto& files : groups) {
      for (const auto& file : files) test::writeFile(file.first, "content");
    }
    // An ASSERT inside this void helper only leaves the helper; the calling test goes on.
    ASSERT_EQ(test::runQuickScan(app, shell).name, "scan:done");
  }

  // MoveToTrash takes one argument, the list of paths, so the list is wrapped in an array.
  ordered_json move(App& app, const std::vector<std::string>& paths) {
    return test::callOk(app, "MoveToTrash", json::array({paths}));
  }

  // The newest record is the front of the history; an empty ScanRecord comes back after a failed
  // check when there is none.
  ScanRecord newestRecord() {
    Result<std::vector<ScanRecord>> history = loadHistory();
    EXPECT_TRUE(history && !history->empty());
    return history && !history->empty() ? history->front() : ScanRecord{};
  }
};

// One keeper and five copies, each reported as 1 MiB (1048576 bytes).
TEST_F(TrashTest, MovesKnownFilesAndCountsTheirRecordedSizes) {
  const int64_t mb = 1048576;
  std::vector<std::pair<std::string, int64_t>> group = {{desk("keep.bin"), mb}};
  for (int i = 1; i <= 5; ++i) group.push_back({desk("keep (" + std::to_string(i) + ").bin"), mb});
  App app(desktop, "v1", test::returning(test::reportOf({group})));
  app.startup(&shell);
  scan(app, {group});

  // The files hold 7 bytes each; what counts is the size the scan recorded.
  ordered_json first = move(app, {group[1].first, group[2].first, group[3].first});
  // 3 × 1048576 gives 3145728 freed; failed is null, not an empty array, when nothing failed.
  EXPECT_EQ(first, ordered_json({{"trashed", 3}, {"freed", 3 * mb}, {"failed", nullptr}}));
  ordered_json second = move(app, {group[4].first, group[5].first});
  EXPECT_EQ(second["trashed"], 2);
  EXPECT_EQ(second["freed"], 2 * mb);

  // The record adds up both moves: 5 × 1048576 = 5242880 bytes, shown as "5.00 MB" because 5242880
  // / 1048576 = 5.00.
  ScanRecord record = newestRecord();
  EXPECT_EQ(record.trashedFiles, 5);
  EXPECT_EQ(record.trashedBytes, 5242880);
  EXPECT_EQ(record.humanTrashed, "5.00 MB");
  EXPECT_EQ(desktop.trashed().size(), 5u);
  EXPECT_TRUE(test::exists(group[0].first));
  for (size_t i = 1; i < group.size(); ++i) EXPECT_FALSE(test::exists(group[i].first));
}

// Each path sets up a different failure: vanished, replaced by a link, replaced by a folder,
// refused by the desktop, listed twice, or outside the result.
TEST_F(TrashTest, FailureLinesAreSortedByteWiseWithTheHistoryLineLast) {
  const std::vector<std::pair<std::string, int64_t>> group = {
      {desk("keep.txt"), 100},  {desk("B.txt"), 100},      {desk("a.txt"), 100},
      {desk("c.txt"), 100},     {desk("folder.txt"), 100}, {desk("refused.txt"), 100},
      {desk("moved.txt"), 100},
  };
  App app(desktop, "v1", test::returning(test::reportOf({group})));
  app.startup(&shell);
  scan(app, {group});

  std::filesystem::remove(desk("B.txt"));                                    // vanished
  std::filesystem::remove(desk("a.txt"));                                    // replaced by a link
  ASSERT_EQ(::symlink(desk("keep.txt").c_str(), desk("a.txt").c_str()), 0);  //
  std::filesystem::remove(desk("folder.txt"));                               // replaced by a folder
  std::filesystem::create_directory(desk("folder.txt"));
  // The recording desktop refuses this path with the given message.
  desktop.failures[desk("refused.txt")] = "Error trashing file: Permission denied";
  // The history can no longer be read, so the record update fails after the moves.
  test::writeFile(home.historyFile(), "not json");  // the history can no longer be read

  const std::string stranger = home.at("Documents/elsewhere.txt");
  test::writeFile(stranger, "x");
  // moved.txt is listed twice. The first time it is trashed, and it then leaves the result, so the
  // second time it fails as not part of the last scan.
  ordered_json result = move(app, {desk("refused.txt"), desk("moved.txt"), desk("a.txt"), stranger,
                                   desk("B.txt"), desk("folder.txt"), desk("moved.txt")});
  // refused.txt reached the desktop but was refused, so only moved.txt counts: trashed 1 and 100
  // bytes freed.
  EXPECT_EQ(result["trashed"], 1);
  EXPECT_EQ(result["freed"], 100);
  // Paths outside the result are named in full and start with '/', which sorts before 'B'; 'B' in
  // turn sorts before lowercase letters. Paths in the result are named by base name.
  EXPECT_EQ(result["failed"],
            json::array({
                desk("moved.txt") + ": not part of the last scan",
                stranger + ": not part of the last scan",
                "B.txt: lstat " + desk("B.txt") + ": no such file or directory",
                "a.txt: not a regular file",
                "folder.txt: not a regular file",
                "refused.txt: Error trashing file: Permission denied",
                "history not updated: " + home.historyFile() +
                    ": parse error at line 1, column 2: syntax error while parsing value - "
                    "invalid literal; last read: 'no'",
            }));
  // Only the path that passed every check reached the Trash; the broken history is untouched.
  EXPECT_EQ(desktop.trashed(), (std::vector<std::string>{desk("refused.txt"), desk("moved.txt")}));
  EXPECT_TRUE(test::exists(stranger));
  EXPECT_EQ(test::readFile(home.historyFile()), "not json");
}

// The page can only name listed paths, but the disk may change under them after the scan: a
// folder swapped for a link to elsewhere, or a file saved over by another. The move then refuses
// rather than trash a file the user never saw.
TEST_F(TrashTest, APathThatNoLongerNamesTheListedFileIsRefused) {
  // photo.bin lies in a subfolder, so its folder can be swapped for a link.
  const std::vector<std::pair<std::string, int64_t>> group = {
      {desk("keep.bin"), 10}, {desk("album/photo.bin"), 10}, {desk("saved over.bin"), 10}};
  App app(desktop, "v1", test::returning(test::reportOf({group})));
  app.startup(&shell);
  scan(app, {group});

  // album becomes a link to a folder holding another photo.bin; "saved over.bin" a new file.
  const std::string elsewhere = home.at("Documents/private/photo.bin");
  test::writeFile(elsewhere, "someone else's photo");
  std::filesystem::rename(desk("album"), desk("album.old"));
  ASSERT_EQ(::symlink(home.at("Documents/private").c_str(), desk("album").c_str()), 0);
  // The old file is renamed and not deleted, so its inode stays in use and the new file cannot
  // take its number; the identity measured at scan time then no longer matches.
  std::filesystem::rename(desk("saved over.bin"), desk("saved over.old"));
  test::writeFile(desk("saved over.bin"), "content");

  // Both failures name only the base name.
  ordered_json result = move(app, {desk("album/photo.bin"), desk("saved over.bin")});
  EXPECT_EQ(result,
            ordered_json({{"trashed", 0},
                          {"freed", 0},
                          {"failed", json::array({"photo.bin: replaced since the scan",
                                                  "saved over.bin: replaced since the scan"})}}));
  EXPECT_TRUE(desktop.trashed().empty());
  // The file behind the link is left unread and unmoved.
  EXPECT_EQ(test::readFile(elsewhere), "someone else's photo");

  // Put back as they were, the same files are moved.
  std::filesystem::remove(desk("album"));
  // With the original folder and file back, the measured device and inode match again.
  std::filesystem::rename(desk("album.old"), desk("album"));
  std::filesystem::rename(desk("saved over.old"), desk("saved over.bin"));
  EXPECT_EQ(move(app, {desk("album/photo.bin"), desk("saved over.bin")})["trashed"], 2);
}

// An empty list gives zero counts and a null failed list.
TEST_F(TrashTest, NothingMovedMeansNoHistoryWrite) {
  const std::vector<std::pair<std::string, int64_t>> group = {{desk("a.bin"), 10},
                                                              {desk("a copy.bin"), 10}};
  App app(desktop, "v1", test::returning(test::reportOf({group})));
  app.startup(&shell);
  scan(app, {group});
  // With the history removed, any write by a move would show up as a new file.
  std::filesystem::remove(home.historyFile());

  EXPECT_EQ(move(app, {}), ordered_json({{"trashed", 0}, {"freed", 0}, {"failed", nullptr}}));
  std::filesystem::remove(desk("a copy.bin"));
  // A move in which every path fails writes no history either.
  ordered_json failed = move(app, {desk("a copy.bin")});
  EXPECT_EQ(failed["trashed"], 0);
  EXPECT_EQ(failed["failed"].size(), 1u);
  EXPECT_FALSE(test::exists(home.historyFile()));

  // With the history deleted, a move writes a file holding null.
  ordered_json moved = move(app, {desk("a.bin")});
  EXPECT_EQ(moved["trashed"], 1);
  EXPECT_TRUE(moved["failed"].is_null());
  // The recreated history holds no records, and ListScans gives null for it.
  EXPECT_EQ(test::readFile(home.historyFile()), "null");
  EXPECT_TRUE(test::callOk(app, "ListScans", json::array()).is_null());
}

TEST_F(TrashTest, OnlyTheLatestResultCounts) {
  const std::vector<std::pair<std::string, int64_t>> older = {{desk("old.bin"), 10},
                                                              {desk("old copy.bin"), 10}};
  const std::vector<std::pair<std::string, int64_t>> newer = {{desk("new.bin"), 10},
                                                              {desk("new copy.bin"), 10}};
  // The counter makes the first scan report the older pair and every later scan report the newer
  // pair.
  int scans = 0;
  App app(desktop, "v1",
          [&](std::stop_token stop, const std::vector<std::string>& roots, const Options& options,
              const ProgressFunc& progress) {
            return test::returning(test::reportOf({scans++ == 0 ? older : newer}))(
                stop, roots, options, progress);
          });
  app.startup(&shell);
  scan(app, {older});
  scan(app, {newer});
  ordered_json result = move(app, {desk("old copy.bin")});
  EXPECT_EQ(result["trashed"], 0);
  // After the second scan, only the newer pair is part of the result.
  EXPECT_EQ(result["failed"], json::array({desk("old copy.bin") + ": not part of the last scan"}));
  EXPECT_TRUE(test::exists(desk("old copy.bin")));
}

// Reveal fails before any scan has ended, is passed to the desktop for a listed path, and fails
// again for a path that a move has taken out of the result.
TEST_F(TrashTest, RevealAcceptsOnlyPathsOfTheCurrentResult) {
  const std::vector<std::pair<std::string, int64_t>> group = {{desk("a.bin"), 10},
                                                              {desk("a copy.bin"), 10}};
  App app(desktop, "v1", test::returning(test::reportOf({group})));
  app.startup(&shell);
  EXPECT_EQ(app.call("RevealInFinder", json::array({desk("a.bin")})).error,
            "not part of the last scan");
  scan(app, {group});
  CallResult shown = app.call("RevealInFinder", json::array({desk("a.bin")}));
  EXPECT_FALSE(shown.error);
  EXPECT_TRUE(shown.result.is_null());
  EXPECT_EQ(desktop.revealed(), std::vector<std::string>{desk("a.bin")});

  move(app, {desk("a copy.bin")});
  EXPECT_EQ(app.call("RevealInFinder", json::array({desk("a copy.bin")})).error,
            "not part of the last scan");
  // The refused reveal never reached the desktop, so it still holds one path.
  EXPECT_EQ(desktop.revealed().size(), 1u);
}

// A move while a scan publishes its result works on one result or the other, never a mixture.
TEST(TrashConcurrency, AMoveAndAnEndingScanDoNotInterleave) {
  test::TempHome home;
  test::RecordingShell shell;
  test::RecordingDesktop desktop;
  std::vector<std::pair<std::string, int64_t>> group;
  // 40 files give one keeper and 39 copies.
  for (int i = 0; i < 40; ++i) {
    group.push_back({home.at("Desktop/f" + std::to_string(i) + ".bin"), 10});
  }
  for (const auto& file : group) test::writeFile(file.first, "content");
  App app(desktop, "v1", test::returning(test::reportOf({group})));
  app.startup(&shell);
  ASSERT_EQ(test::runQuickScan(app, shell).name, "scan:done");

  std::vector<std::string> copies;
  for (size_t i = 1; i < group.size(); ++i) copies.push_back(group[i].first);
  // The start returns while the engine runs, so the move below overlaps the scan publishing its
  // result.
  CallResult started = app.call("StartQuickScan", json::parse(R"([["Desktop"], {}])"));
  ASSERT_FALSE(started.error);
  CallResult moved = app.call("MoveToTrash", json::array({copies}));
  ASSERT_TRUE(shell.waitForEnding(started.result.get<std::string>()));
  ASSERT_FALSE(moved.error);
  // Every copy is either moved or reported, once.
  EXPECT_EQ(moved.result["trashed"].get<size_t>() +
                (moved.result["failed"].is_null() ? 0 : moved.result["failed"].size()),
            copies.size());
}

TEST(DesktopMethods, AboutAndTheFolderChooserGoThroughTheShell) {
  test::TempHome home;
  test::RecordingShell shell;
  test::RecordingDesktop desktop;
  // No startup yet, so there is no shell.
  App app(desktop, "v1");
  // No window yet: the chooser answers as if cancelled, About does nothing.
  EXPECT_EQ(test::callOk(app, "ChooseDirectory", json::array()), "");
  EXPECT_TRUE(test::callOk(app, "ShowAbout", json::array()).is_null());
  app.startup(&shell);

  // chooseAnswer is set in turn to a path, an empty string for a cancel, and an error.
  shell.chooseAnswer = std::string("/srv/photos");
  EXPECT_EQ(test::callOk(app, "ChooseDirectory", json::array()), "/srv/photos");
  shell.chooseAnswer = std::string();
  EXPECT_EQ(test::callOk(app, "ChooseDirectory", json::array()), "");
  shell.chooseAnswer = Error{"the folder chooser could not be shown"};
  EXPECT_EQ(app.call("ChooseDirectory", json::array()).error,
            "the folder chooser could not be shown");
  // Only the three calls made after startup reached the shell, each with the same title.
  EXPECT_EQ(shell.chooseTitles, std::vector<std::string>(3, "Choose a folder to scan"));

  test::callOk(app, "ShowAbout", json::array());
  EXPECT_EQ(shell.aboutCount, 1);
}

}  // namespace
}  // namespace kelva
