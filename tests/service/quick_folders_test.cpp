/*
 * Checks how quick-scan folder names become scan roots and how ListQuickFolders reports the three
 * folders, each test under its own temporary HOME.
 */
#include "service/quick_folders.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "service/app.h"
#include "tests/service/recording_support.h"
#include "tests/service/scan_support.h"

namespace kelva {
namespace {

TEST(QuickFolders, RootsComeInTheFixedOrderFromExistingFolders) {
  test::TempHome home;
  std::filesystem::create_directories(home.at("Desktop"));
  std::filesystem::create_directories(home.at("elsewhere/Docs"));
  // Documents is made a link to a folder elsewhere in HOME.
  ASSERT_EQ(::symlink(home.at("elsewhere/Docs").c_str(), home.at("Documents").c_str()), 0);
  const std::string desktop = home.at("Desktop"), documents = home.at("Documents");
  const std::string none = "choose at least one of Desktop, Downloads or Documents";
  // Roots come out in the order Desktop, Downloads, Documents, whatever order the names arrive in,
  // and each appears once. Missing folders and unknown names drop out, and names are
  // case-sensitive. The call is an error only when nothing is left.
  const struct {
    std::vector<std::string> names;
    std::vector<std::string> roots;  // empty: the error
  } cases[] = {
      {{"Documents", "Desktop"}, {desktop, documents}},
      {{"Desktop", "Desktop"}, {desktop}},
      {{"Desktop", "Downloads", "Documents"}, {desktop, documents}},  // Downloads is missing
      {{"Documents", "Pictures"}, {documents}},  // a link to a folder, under its own path
      {{"desktop"}, {}},
      {{"Pictures"}, {}},
      {{"Downloads"}, {}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    Result<std::vector<std::string>> roots = quickScanRoots(c.names);
    if (c.roots.empty()) {
      ASSERT_FALSE(roots);
      EXPECT_EQ(roots.error().message, none);
    } else {
      ASSERT_TRUE(roots) << roots.error().message;
      EXPECT_EQ(roots.value(), c.roots);
    }
  }
}

TEST(QuickFolders, ListsAllThreeWhetherTheyExistOrNot) {
  test::TempHome home;
  test::RecordingDesktop desktop;
  App app(desktop, "v1");
  std::filesystem::create_directories(home.at("Desktop"));
  // Documents exists but as a plain file, so it is listed as not existing and refused as a root.
  test::writeFile(home.at("Documents"), "a plain file");
  EXPECT_EQ(test::callOk(app, "ListQuickFolders", nlohmann::json::array()),
            nlohmann::ordered_json::array(
                {{{"name", "Desktop"}, {"path", home.at("Desktop")}, {"exists", true}},
                 {{"name", "Downloads"}, {"path", home.at("Downloads")}, {"exists", false}},
                 {{"name", "Documents"}, {"path", home.at("Documents")}, {"exists", false}}}));
  EXPECT_FALSE(quickScanRoots({"Documents"}));
}

TEST(QuickFolders, HomeWithATrailingSlashGivesCleanPaths) {
  test::TempHome home;
  ::setenv("HOME", (home.path() + "/").c_str(), 1);
  std::filesystem::create_directories(home.at("Downloads"));
  // HOME was set with a trailing slash; the root still equals home.at, which joins with a single
  // slash, so the slash is not doubled.
  Result<std::vector<std::string>> roots = quickScanRoots({"Downloads"});
  ASSERT_TRUE(roots);
  EXPECT_EQ(roots.value(), std::vector<std::string>{home.at("Downloads")});
}

}  // namespace
}  // namespace kelva
