// Paths from the page never reach a shell: a listed file whose folder and name are full of shell
// syntax is revealed and moved to the Trash through the service and the real Linux desktop, and
// nothing of that syntax runs. The folder handler a reveal falls back to is a small recording
// program (the same one reveal_test.cpp installs); no file manager runs here.

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/linux/linux_desktop.h"
#include "service/app.h"
#include "service/shell.h"
#include "tests/platform/temp_home.h"

namespace kelva {
namespace {

namespace fs = std::filesystem;

const fs::path home() { return test::temporaryHome(); }

// Waits for the ending event of a scan; the rest of the shell does nothing.
class WaitingShell : public Shell {
 public:
  void setWindowTitle(const std::string&) override {}
  void emitEvent(const std::string& name, const nlohmann::ordered_json&) override {
    if (name == "scan:progress") return;
    std::lock_guard lock(mu_);
    ending_ = name;
    ended_.notify_all();
  }
  Result<std::string> chooseFolder(const std::string&) override { return std::string(); }
  void showAbout() override {}

  std::optional<std::string> waitForEnding() {
    std::unique_lock lock(mu_);
    ended_.wait_for(lock, std::chrono::seconds(60), [&] { return ending_.has_value(); });
    return ending_;
  }

 private:
  std::mutex mu_;
  std::condition_variable ended_;
  std::optional<std::string> ending_;
};

void writeBytes(const fs::path& path, size_t size) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(size, 'k');
}

// The folder handler records each folder it is started with, one a line, in HOME/opened-folders.
void installFolderRecorder() {
  fs::path recorder = home() / "record-folder";
  std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" +
                                 (home() / "opened-folders").string() + "'\n";
  fs::permissions(recorder, fs::perms::owner_all);
  fs::create_directories(home() / ".local/share/applications");
  std::ofstream(home() / ".local/share/applications/kelva-test-folders.desktop")
      << "[Desktop Entry]\nType=Application\nName=Folder recorder\nExec=" << recorder.string()
      << " %f\nMimeType=inode/directory;\nNoDisplay=true\n";
  fs::create_directories(home() / ".config");
  std::ofstream(home() / ".config/mimeapps.list")
      << "[Default Applications]\ninode/directory=kelva-test-folders.desktop\n";
}

std::vector<std::string> openedFolders() {
  std::vector<std::string> lines;
  std::ifstream in(home() / "opened-folders");
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Entries named PWNED... anywhere below root: what the commands hidden in the names would make.
std::vector<std::string> pwnedFiles(const fs::path& root) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().filename().string().starts_with("PWNED")) found.push_back(entry.path());
  }
  return found;
}

TEST(HostileNames, ShellSyntaxInAListedPathIsNeverRun) {
  installFolderRecorder();
  fs::remove(home() / "opened-folders");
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
  writeBytes(hostile, 70000);
  writeBytes(plain, 70000);

  LinuxDesktop desktop;
  WaitingShell shell;
  App app(desktop, "v1");
  app.startup(&shell);
  CallResult started = app.call("StartQuickScan", nlohmann::json::parse(R"([["Desktop"], {}])"));
  ASSERT_FALSE(started.error) << *started.error;
  ASSERT_EQ(shell.waitForEnding(), "scan:done");

  CallResult revealed = app.call("RevealInFinder", nlohmann::json::array({hostile.string()}));
  EXPECT_FALSE(revealed.error) << revealed.error.value_or("");
  for (int i = 0; i < 400 && openedFolders().empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The handler got the folder as one argument, byte for byte.
  EXPECT_EQ(openedFolders(), std::vector<std::string>{folder.string()});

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
