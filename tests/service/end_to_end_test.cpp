// One whole pass through the method table alone, with the real engine: scan a home folder holding
// duplicates, move the proposed copies to the Trash, and find the move in the history.
#include <gtest/gtest.h>

#include <set>

#include "service/app.h"
#include "service/history.h"
#include "tests/service/recording_support.h"
#include "tests/service/scan_support.h"

namespace kelva {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

TEST(EndToEnd, QuickScanMoveTheCopiesAndFindTheMoveInTheHistory) {
  test::TempHome home;
  test::RecordingShell shell;
  test::RecordingDesktop desktop;  // removes what it is asked to trash
  test::writeFileOfSize(home.at("Desktop/photo.jpg"), 200000, 'p');
  test::writeFileOfSize(home.at("Desktop/photo (1).jpg"), 200000, 'p');
  test::writeFileOfSize(home.at("Downloads/photo copy.jpg"), 200000, 'p');
  test::writeFileOfSize(home.at("Documents/notes/plan.txt"), 100000, 'n');
  test::writeFileOfSize(home.at("Documents/notes/plan (2).txt"), 100000, 'n');
  // The 1000-byte pair forms no group and is counted in smallFilesSkipped, 2, while the
  // 100000-byte pair is grouped.
  test::writeFileOfSize(home.at("Documents/small.txt"), 1000, 's');
  test::writeFileOfSize(home.at("Documents/small (1).txt"), 1000, 's');
  // A hidden file with the photo's content; with skipHidden it is counted in hiddenFilesSkipped
  // instead of joining the photo group.
  test::writeFileOfSize(home.at("Desktop/.hidden.jpg"), 200000, 'p');

  App app(desktop, "v1");
  app.startup(&shell);
  // Before any scan there is no history file, and ListScans answers null rather than an empty
  // list.
  EXPECT_TRUE(test::callOk(app, "ListScans", json::array()).is_null());
  const std::string id =
      test::callOk(app, "StartQuickScan", json::parse(R"([["Documents", "Downloads", "Desktop"],
                                                    {"skipHidden": true, "skipDevFolders": true,
                                                     "skipSystem": true, "skipCloudOnly": true}])"));
  std::optional<test::Event> ending = shell.waitForEnding(id);
  ASSERT_TRUE(ending);
  ASSERT_EQ(ending->name, "scan:done") << ending->payload.dump();
  const ordered_json& result = ending->payload["result"];
  // Roots come back as Desktop, Downloads, Documents, not in the order they were requested.
  EXPECT_EQ(result["roots"],
            json({home.at("Desktop"), home.at("Downloads"), home.at("Documents")}));
  EXPECT_EQ(result["groupsTotal"], 2);
  EXPECT_EQ(result["groupsShown"], 2);
  EXPECT_EQ(result["deleteCount"], 3);
  // Two extra 200000-byte photos plus one extra 100000-byte plan give 400000 + 100000 = 500000
  // bytes, and 500000 / 1024 = 488.28 KB.
  EXPECT_EQ(result["reclaimable"], 500000);
  EXPECT_EQ(result["humanReclaimable"], "488.28 KB");
  EXPECT_EQ(result["smallFilesSkipped"], 2);
  EXPECT_EQ(result["hiddenFilesSkipped"], 1);

  // The page ticks the rows proposed for deletion.
  std::vector<std::string> ticked;
  std::set<std::string> rows;
  for (const auto& group : result["groups"]) {
    for (const auto& file : group["files"]) {
      // Each row is "action dir/name" with dir relative to the home, e.g. "delete
      // Documents/notes/plan (2).txt"; the set ignores group and file order.
      rows.insert(file["action"].get<std::string>() + " " + file["dir"].get<std::string>() + "/" +
                  file["name"].get<std::string>());
      if (file["action"] == "delete") ticked.push_back(file["path"]);
    }
  }
  // In each group the name without a copy suffix is kept and every other file is proposed for
  // deletion.
  EXPECT_EQ(rows, (std::set<std::string>{"keep Desktop/photo.jpg", "delete Desktop/photo (1).jpg",
                                         "delete Downloads/photo copy.jpg",
                                         "keep Documents/notes/plan.txt",
                                         "delete Documents/notes/plan (2).txt"}));

  ordered_json moved = test::callOk(app, "MoveToTrash", json::array({ticked}));
  // failed is null, not an empty list, when every move succeeds, and the keys come in the order
  // trashed, freed, failed.
  EXPECT_EQ(moved, ordered_json({{"trashed", 3}, {"freed", 500000}, {"failed", nullptr}}));
  for (const std::string& path : ticked) EXPECT_FALSE(test::exists(path)) << path;
  EXPECT_TRUE(test::exists(home.at("Desktop/photo.jpg")));

  ordered_json scans = test::callOk(app, "ListScans", json::array());
  ASSERT_EQ(scans.size(), 1u);
  const ordered_json& record = scans[0];
  EXPECT_EQ(record["id"], id);
  EXPECT_EQ(record["mode"], "quick");
  EXPECT_EQ(record["shortLabel"], "Desktop, Downloads, Documents");
  EXPECT_EQ(record["duplicateGroups"], 2);
  EXPECT_EQ(record["reclaimable"], 500000);
  EXPECT_EQ(record["trashedFiles"], 3);
  EXPECT_EQ(record["trashedBytes"], 500000);
  EXPECT_EQ(record["humanTrashed"], "488.28 KB");
  EXPECT_FALSE(record["startedAt"].get<std::string>().empty());
  Result<std::vector<ScanRecord>> stored = loadHistory();
  ASSERT_TRUE(stored);
  // The file on disk must be exactly the encodeHistory form of what loadHistory reads back, so the
  // move's update rewrote it in that encoding.
  EXPECT_EQ(test::readFile(home.historyFile()), encodeHistory(stored.value()));
}

}  // namespace
}  // namespace kelva
