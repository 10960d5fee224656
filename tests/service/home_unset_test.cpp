// HOME unset or empty after a successful scan: every bound method that needs the home folder
// fails with "$HOME is not defined", the others go on, and nothing of the last result is lost.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "service/app.h"
#include "tests/service/recording_support.h"
#include "tests/service/scan_support.h"

namespace kelva {
namespace {

using nlohmann::json;
using test::Event;

TEST(HomeUnset, EveryOperationThatNeedsHomeFailsWithItsMessage) {
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    SCOPED_TRACE(value ? "HOME empty" : "HOME unset");
    test::TempHome home;
    test::writeFileOfSize(home.at("Desktop/a.bin"), 70000, 'a');
    test::writeFileOfSize(home.at("Desktop/a (1).bin"), 70000, 'a');
    test::writeFile(home.settingsFile(), "{\n  \"onboarded\": true\n}");
    test::RecordingShell shell;
    test::RecordingDesktop desktop;
    App app(desktop, "v1");
    app.startup(&shell);
    ASSERT_EQ(test::runQuickScan(app, shell).name, "scan:done");
    const std::string history = test::readFile(home.historyFile());

    if (value) {
      ::setenv("HOME", value, 1);
    } else {
      ::unsetenv("HOME");
    }
    for (const auto& [method, args] : {
             std::pair<std::string, json>{"ListQuickFolders", json::array()},
             {"ListScans", json::array()},
             {"FinishOnboarding", json::array()},
             {"StartQuickScan", json::parse(R"([["Desktop"], {}])")},
         }) {
      EXPECT_EQ(app.call(method, args).error, "$HOME is not defined") << method;
    }
    EXPECT_EQ(test::callOk(app, "GetAppInfo", json::array())["onboarded"], false);

    // The move works on the last result; only the history line reports the missing home.
    auto moved = test::callOk(app, "MoveToTrash",
                              json::array({json::array({home.at("Desktop/a (1).bin")})}));
    EXPECT_EQ(moved["trashed"], 1);
    EXPECT_EQ(moved["failed"], json::array({"history not updated: $HOME is not defined"}));

    // A deep scan starts (its path is absolute), shows the path unshortened, and fails when it
    // is to be recorded; the last result stays.
    const std::string id =
        test::callOk(app, "StartDeepScan", json::array({home.at("Desktop"), json::object()}));
    std::optional<Event> ending = shell.waitForEnding(id);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->name, "scan:failed");
    EXPECT_EQ(ending->payload["message"], "$HOME is not defined");
    const std::vector<std::string> titles = shell.titles();
    ASSERT_GE(titles.size(), 2u);
    EXPECT_EQ(titles[titles.size() - 2], "kelva \u2014 Deep scan \u2014 " + home.at("Desktop"));
    EXPECT_EQ(titles.back(), "kelva");
    EXPECT_FALSE(app.call("RevealInFinder", json::array({home.at("Desktop/a.bin")})).error);

    ::setenv("HOME", home.path().c_str(), 1);
    EXPECT_EQ(test::readFile(home.historyFile()), history);
    EXPECT_EQ(test::readFile(home.settingsFile()), "{\n  \"onboarded\": true\n}");
  }
}

}  // namespace
}  // namespace kelva
