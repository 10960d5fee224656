// Paths from the page never reach a shell: a listed file whose folder and name are full of shell
// syntax is revealed and moved to the Trash through the service and the real Linux desktop, and
// nothing of that syntax runs. The folder handler a reveal falls back to is a small recording
// program; no file manager runs here.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/linux/linux_desktop.h"
#include "service/app.h"
#include "service/shell.h"
#include "tests/platform/folder_recorder.h"
#include "tests/platform/temp_home.h"
#include "tests/service/recording_support.h"

namespace kelva {
namespace {

namespace fs = std::filesystem;

const fs::path home() { return test::temporaryHome(); }

// Entries named PWNED... anywhere below root: what the commands hidden in the names would make.
std::vector<std::string> pwnedFiles(const fs::path& root) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().filename().string().starts_with("PWNED")) found.push_back(entry.path());
  }
  return found;
}

TEST(HostileNames, ShellSyntaxInAListedPathIsNeverRun) {
  test::installFolderRecorder();
  // Whatever a shell would run lands in the working folder, which the test then searches.
  const fs::path workdir = home() / "workdir";
  fs::create_directories(workdir);
  const fs::path previous = fs::current_path();
  fs::current_path(workdir);

  const fs::path folder =
      home() / "Desktop" /
      "d; touch PWNED1 'q' \"q\" $(touch PWNED2) `touch PWNED3` | touch PWNED4 & touch PWNED5 %u";
  const fs::path hostile = folder / "f; touch PWNED6 $(touch PWNED7) `touch PWNED8`\n%f.bin";
  const fs::path plain = home() / "Desktop" / "plain.bin";
  test::writeFileOfSize(hostile, 70000, 'k');
  test::writeFileOfSize(plain, 70000, 'k');

  LinuxDesktop desktop;
  test::RecordingShell shell;
  App app(desktop, "v1");
  app.startup(&shell);
  CallResult started = app.call("StartQuickScan", nlohmann::json::parse(R"([["Desktop"], {}])"));
  ASSERT_FALSE(started.error) << *started.error;
  std::optional<test::Event> ending = shell.waitForEnding(started.result.get<std::string>());
  ASSERT_TRUE(ending);
  ASSERT_EQ(ending->name, "scan:done");

  CallResult revealed = app.call("RevealInFinder", nlohmann::json::array({hostile.string()}));
  EXPECT_FALSE(revealed.error) << revealed.error.value_or("");
  // The handler got the folder as one argument, byte for byte.
  EXPECT_EQ(test::waitForOpenedFolders(), std::vector<std::string>{folder.string()});

  CallResult moved =
      app.call("MoveToTrash", nlohmann::json::array({nlohmann::json::array({hostile.string()})}));
  ASSERT_FALSE(moved.error);
  EXPECT_EQ(moved.result["trashed"], 1) << moved.result.dump();
  EXPECT_FALSE(fs::exists(hostile));
  EXPECT_TRUE(fs::exists(home() / ".local/share/Trash/files" / hostile.filename()));
  EXPECT_TRUE(fs::exists(plain));

  fs::current_path(previous);
  EXPECT_EQ(pwnedFiles(home()), std::vector<std::string>{});

  // The home folder is shared by the process's tests: leave no scan, history or Trash behind.
  for (const char* made : {"Desktop", "workdir", ".config/kelva", ".local/share/Trash"}) {
    fs::remove_all(home() / made);
  }
}

}  // namespace
}  // namespace kelva
