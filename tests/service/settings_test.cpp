/*
 * Tests the settings file through the app's GetAppInfo and FinishOnboarding methods and through
 * loadSettings and saveSettings. The checks cover the exact bytes and file modes written,
 * malformed or foreign content, a missing HOME, a failing write and writers running at the same
 * time. Each fixture test builds its own TempHome and an App reporting version "v9.8.7".
 */
#include "service/settings.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "service/app.h"
#include "tests/service/recording_support.h"

namespace kelva {
namespace {

using test::readFile;
using test::writeFile;

// Members are built in declaration order, so home and desktop exist before app is built with
// desktop.
struct SettingsTest : ::testing::Test {
  test::TempHome home;
  test::RecordingDesktop desktop;
  App app{desktop, "v9.8.7"};

  // The result is returned even when the call failed, after the failure has been recorded.
  nlohmann::ordered_json appInfo() {
    CallResult r = app.call("GetAppInfo", nlohmann::json::array());
    EXPECT_FALSE(r.error);
    return r.result;
  }
};

TEST_F(SettingsTest, FinishOnboardingCreatesTheFileByteForByte) {
  // With the mask cleared, the modes seen on disk are the ones the code asked for; the old mask is
  // put back before the test ends.
  const mode_t mask = ::umask(0);  // shows the modes asked for
  EXPECT_EQ(appInfo(), nlohmann::ordered_json({{"version", "v9.8.7"}, {"onboarded", false}}));
  CallResult r = app.call("FinishOnboarding", nlohmann::json::array());
  EXPECT_FALSE(r.error);
  EXPECT_TRUE(r.result.is_null());
  // The exact bytes are a two-space indent and no trailing newline.
  EXPECT_EQ(readFile(home.settingsFile()), "{\n  \"onboarded\": true\n}");
  EXPECT_EQ(appInfo()["onboarded"], true);
  struct stat st;
  ASSERT_EQ(::stat(home.settingsFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ASSERT_EQ(::stat(home.at(".config/kelva").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  ::umask(mask);
  // After a successful write the temporary file must be gone.
  EXPECT_FALSE(test::exists(home.settingsFile() + ".tmp"));
}

TEST_F(SettingsTest, MalformedContentReadsAsNotOnboardedAndIsReplaced) {
  // The cases are not JSON, a top-level array, a string member, a numeric member, an empty file
  // and a cut-off object. Each one reads as not onboarded, and saving then overwrites it; an empty
  // result from saveSettings means success.
  for (const std::string content :
       {"not json", "[true]", "{\"onboarded\": \"yes\"}", "{\"onboarded\": 1}", "", "{"}) {
    writeFile(home.settingsFile(), content);
    EXPECT_FALSE(loadSettings().Onboarded) << content;
    ASSERT_FALSE(saveSettings({true}));
    EXPECT_EQ(readFile(home.settingsFile()), "{\n  \"onboarded\": true\n}");
  }
}

// Unknown members do not block reading, and the rewrite keeps only onboarded.
TEST_F(SettingsTest, OtherMembersAreIgnoredAndDroppedByTheNextWrite) {
  writeFile(home.settingsFile(), "{\"theme\": \"dark\", \"onboarded\": true, \"n\": [1]}");
  EXPECT_TRUE(loadSettings().Onboarded);
  EXPECT_FALSE(app.call("FinishOnboarding", nlohmann::json::array()).error);
  EXPECT_EQ(readFile(home.settingsFile()), "{\n  \"onboarded\": true\n}");
}

// Reading without HOME falls back to not onboarded, while writing fails. An empty HOME fails the
// same way as an unset one.
TEST_F(SettingsTest, WithoutHomeNotOnboardedAndFinishingFails) {
  ::unsetenv("HOME");
  EXPECT_EQ(appInfo()["onboarded"], false);
  EXPECT_EQ(app.call("FinishOnboarding", nlohmann::json::array()).error, "$HOME is not defined");
  ::setenv("HOME", "", 1);
  EXPECT_EQ(app.call("FinishOnboarding", nlohmann::json::array()).error, "$HOME is not defined");
}

// The old content is written first, so the check afterwards shows that a failed write leaves it as
// it was.
TEST_F(SettingsTest, AWriteFailureKeepsTheOldFileAndNamesThePath) {
  writeFile(home.settingsFile(), "{\n  \"onboarded\": false\n}");
  // A folder where the temporary file should go makes the write fail for root too.
  ASSERT_EQ(::mkdir((home.settingsFile() + ".tmp").c_str(), 0755), 0);
  CallResult r = app.call("FinishOnboarding", nlohmann::json::array());
  EXPECT_EQ(r.error, home.settingsFile() + ".tmp: cannot write: is a directory");
  EXPECT_EQ(readFile(home.settingsFile()), "{\n  \"onboarded\": false\n}");
}

// A regular file sitting where the config folder belongs.
TEST_F(SettingsTest, AFileInPlaceOfTheFolderIsReported) {
  writeFile(home.at(".config/kelva"), "");
  EXPECT_EQ(app.call("FinishOnboarding", nlohmann::json::array()).error,
            home.at(".config/kelva") + ": cannot create folder: not a directory");
}

// Writers share one temporary name; none may rename it from under another.
TEST(SettingsConcurrency, SimultaneousFinishOnboardingCallsAllSucceed) {
  // Four threads make 25 calls each, 100 writes in all. Every one must succeed and the final file
  // must be whole.
  test::TempHome home;
  test::RecordingDesktop desktop;
  App app(desktop, "v1");
  std::atomic<int> failures = 0;
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t) {
    callers.emplace_back([&] {
      for (int i = 0; i < 25; ++i) {
        if (app.call("FinishOnboarding", nlohmann::json::array()).error) ++failures;
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(readFile(home.settingsFile()), "{\n  \"onboarded\": true\n}");
}

}  // namespace
}  // namespace kelva
