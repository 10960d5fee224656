// history.json and settings.json that cannot be read, and a configuration folder on a full file
// system: the error text reaches the caller, and the files in place are never replaced by a
// failed write.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

#include "service/app.h"
#include "tests/service/recording_support.h"
#include "tests/service/scan_support.h"

namespace kelva {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

void makeDuplicates(const test::TempHome& home) {
  test::writeFileOfSize(home.at("Desktop/a.bin"), 70000, 'a');
  test::writeFileOfSize(home.at("Desktop/a (1).bin"), 70000, 'a');
}

// Runs as the unprivileged user "nobody" for its life (root reads any file whatever its mode).
class AsNobody {
 public:
  AsNobody() { ok_ = ::seteuid(65534) == 0; }
  ~AsNobody() {
    if (ok_) {
      EXPECT_EQ(::seteuid(0), 0);
    }
  }
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

struct ConfigFaultTest : ::testing::Test {
  test::TempHome home;
  test::RecordingShell shell;
  test::RecordingDesktop desktop;
  App app{desktop, "v1"};

  void SetUp() override { app.startup(&shell); }
};

// A history.json and a settings.json that cannot be read: the history's error reaches ListScans,
// the scan and the move; the settings read as not onboarded; neither file is replaced by them.
TEST_F(ConfigFaultTest, UnreadableFilesAreReportedAndNeverReplaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file unreadable to another user";
  // One pair of equal files per case: each case moves a copy of the first result.
  for (int i = 0; i < 3; ++i) {
    const std::string name = "Desktop/f" + std::to_string(i);
    test::writeFileOfSize(home.at(name + ".bin"), 70000 + i, char('a' + i));
    test::writeFileOfSize(home.at(name + " (1).bin"), 70000 + i, char('a' + i));
  }
  ASSERT_EQ(test::runQuickScan(app, shell).name, "scan:done");
  // The unprivileged user may walk the home folder and move files out of Desktop.
  ::chmod(home.path().c_str(), 0755);
  ::chmod(home.at("Desktop").c_str(), 0777);
  const std::string history = home.historyFile(), settings = home.settingsFile();
  const struct {
    std::string kind;
    std::function<void(const std::string& path, const std::string& content)> make;
    std::string cause;
  } cases[] = {
      {"unreadable",
       [](const std::string& p, const std::string& content) {
         test::writeFile(p, content);
         ::chmod(p.c_str(), 0);
       },
       "permission denied"},
      {"a pipe",
       [](const std::string& p, const std::string&) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       "not a regular file"},
      {"a folder", [](const std::string& p, const std::string&) { fs::create_directories(p); },
       "is a directory"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.kind);
    fs::remove_all(history);
    fs::remove_all(settings);
    c.make(history, "[]");
    c.make(settings, "{\"onboarded\": true}");
    const fs::file_type kind = fs::symlink_status(history).type();
    const std::string message = history + ": cannot read: " + c.cause;
    {
      AsNobody nobody;
      ASSERT_TRUE(nobody.ok());
      EXPECT_EQ(app.call("ListScans", json::array()).error, message);
      EXPECT_EQ(test::callOk(app, "GetAppInfo", json::array())["onboarded"], false);
      test::Event failed = test::runQuickScan(app, shell);
      EXPECT_EQ(failed.name, "scan:failed");
      EXPECT_EQ(failed.payload["message"], message);
      // The first result still stands; the history line carries the same message.
      const std::string copy = home.at("Desktop/f" + std::to_string(i) + " (1).bin");
      auto moved = test::callOk(app, "MoveToTrash", json::array({json::array({copy})}));
      EXPECT_EQ(moved["trashed"], 1);
      EXPECT_EQ(moved["failed"], json::array({"history not updated: " + message}));
    }
    EXPECT_EQ(fs::symlink_status(history).type(), kind);
    EXPECT_EQ(fs::symlink_status(settings).type(), kind);
    if (c.kind == "unreadable") {
      EXPECT_EQ(test::readFile(history), "[]");
    }

    // The next FinishOnboarding replaces any settings file but a folder.
    CallResult finished = app.call("FinishOnboarding", json::array());
    if (c.kind == "a folder") {
      EXPECT_EQ(finished.error, settings + ": cannot replace: is a directory");
      EXPECT_TRUE(fs::is_directory(settings));
    } else {
      EXPECT_FALSE(finished.error) << *finished.error;
      EXPECT_EQ(test::readFile(settings), "{\n  \"onboarded\": true\n}");
    }
  }
}

// The configuration folder on a small tmpfs that the test fills: every write fails with the
// system's text, the files in place stay as they were, and writing works again once there is room.
class FullFileSystemTest : public ConfigFaultTest {
 protected:
  void SetUp() override {
    ConfigFaultTest::SetUp();
    mountPoint_ = home.at(".config");
    fs::create_directories(mountPoint_);
    if (::mount("tmpfs", mountPoint_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                "size=64k,mode=0755") != 0) {
      const int err = errno;
      if (err == EPERM) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
      FAIL() << "mount tmpfs: " << std::strerror(err);
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) {
      EXPECT_EQ(::umount2(mountPoint_.c_str(), MNT_DETACH), 0);
    }
  }

  // Fills the file system with one file until a write finds no room.
  void fill() {
    const int fd = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    ::close(fd);
  }
  std::string filler() const { return mountPoint_ + "/filler"; }

  std::string mountPoint_;
  bool mounted_ = false;
};

TEST_F(FullFileSystemTest, WritesFailWithTheSystemsTextAndKeepTheFilesInPlace) {
  makeDuplicates(home);
  ASSERT_EQ(test::runQuickScan(app, shell).name, "scan:done");
  test::writeFile(home.settingsFile(), "{\"onboarded\": false}");
  const std::string history = test::readFile(home.historyFile());
  fill();

  const std::string full = ": cannot write: no space left on device";
  EXPECT_EQ(app.call("FinishOnboarding", json::array()).error, home.settingsFile() + ".tmp" + full);
  EXPECT_EQ(test::callOk(app, "GetAppInfo", json::array())["onboarded"], false);

  test::Event failed = test::runQuickScan(app, shell);
  EXPECT_EQ(failed.name, "scan:failed");
  EXPECT_EQ(failed.payload["message"], home.historyFile() + ".tmp" + full);

  auto moved =
      test::callOk(app, "MoveToTrash", json::array({json::array({home.at("Desktop/a (1).bin")})}));
  EXPECT_EQ(moved["trashed"], 1);
  EXPECT_EQ(moved["failed"],
            json::array({"history not updated: " + home.historyFile() + ".tmp" + full}));
  EXPECT_EQ(test::readFile(home.historyFile()), history);
  EXPECT_EQ(test::readFile(home.settingsFile()), "{\"onboarded\": false}");
  EXPECT_EQ(test::callOk(app, "ListScans", json::array()).size(), 1u);

  // With room again, the leftover temporary files are overwritten and everything is written.
  fs::remove(filler());
  EXPECT_FALSE(app.call("FinishOnboarding", json::array()).error);
  EXPECT_EQ(test::callOk(app, "GetAppInfo", json::array())["onboarded"], true);
  EXPECT_EQ(test::runQuickScan(app, shell).name, "scan:done");
  EXPECT_EQ(test::callOk(app, "ListScans", json::array()).size(), 2u);
  EXPECT_FALSE(test::exists(home.historyFile() + ".tmp"));
  EXPECT_FALSE(test::exists(home.settingsFile() + ".tmp"));
}

}  // namespace
}  // namespace kelva
