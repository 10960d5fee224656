// MoveToTrash through the real GIO Trash when the Trash refuses a file that lies on a read-only
// mount: that file gets its failure line and stays where it is, known to the result; the other
// files are moved and counted; nothing is left behind in the Trash for the refused one.
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/linux/linux_desktop.h"
#include "service/app.h"
#include "tests/platform/temp_home.h"
#include "tests/service/recording_support.h"

namespace kelva {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class TrashRefusalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = test::temporaryHome() + "/refusal-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    app_.startup(&shell_);
  }
  void TearDown() override {
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) {
      EXPECT_EQ(::umount2(it->c_str(), MNT_DETACH), 0) << *it;
    }
    fs::remove_all(root_);
  }

  // Makes folder read-only: a read-only bind mount of itself, undone in TearDown. Returns 0 or
  // the errno of the failed mount.
  int makeReadOnly(const fs::path& folder) {
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return errno;
    mounts_.push_back(folder);
    const unsigned long flags = MS_REMOUNT | MS_BIND | MS_RDONLY;
    if (::mount(nullptr, folder.c_str(), nullptr, flags, nullptr) != 0) return errno;
    return 0;
  }

  fs::path root_;
  std::vector<fs::path> mounts_;
  LinuxDesktop desktop_;
  test::RecordingShell shell_;
  App app_{desktop_, "v1"};
};

TEST_F(TrashRefusalTest, ARefusedFileGetsItsLineAndEverythingElseGoesOn) {
  const fs::path movable = root_ / "rw/a (1).bin", refused = root_ / "ro/b (1).bin";
  test::writeFileOfSize(root_ / "rw/a.bin", 70000, 'a');
  test::writeFileOfSize(movable, 70000, 'a');
  test::writeFileOfSize(root_ / "ro/b.bin", 80000, 'b');
  test::writeFileOfSize(refused, 80000, 'b');
  if (int err = makeReadOnly(root_ / "ro"); err != 0) {
    if (err == EPERM) GTEST_SKIP() << "bind mounts are not permitted here";
    FAIL() << "read-only bind mount: " << std::strerror(err);
  }

  CallResult started = app_.call("StartDeepScan", json::array({root_.string(), json::object()}));
  ASSERT_FALSE(started.error) << *started.error;
  std::optional<test::Event> ending = shell_.waitForEnding(started.result.get<std::string>());
  ASSERT_TRUE(ending);
  ASSERT_EQ(ending->name, "scan:done");

  const fs::path trash = fs::path(test::temporaryHome()) / ".local/share/Trash";
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    const std::vector<std::string> paths =
        attempt == 0 ? std::vector<std::string>{refused.string(), movable.string()}
                     : std::vector<std::string>{refused.string()};
    CallResult moved = app_.call("MoveToTrash", json::array({paths}));
    ASSERT_FALSE(moved.error);
    EXPECT_EQ(moved.result["trashed"], attempt == 0 ? 1 : 0);
    EXPECT_EQ(moved.result["freed"], attempt == 0 ? 70000 : 0);
    ASSERT_TRUE(moved.result["failed"].is_array()) << moved.result.dump();
    ASSERT_EQ(moved.result["failed"].size(), 1u);
    // The line names the file first, then GIO's own text; a second attempt says the same, so
    // the refused file is still part of the result.
    EXPECT_EQ(moved.result["failed"][0], "b (1).bin: Unable to trash file " + refused.string() +
                                             " across filesystem boundaries");
  }

  EXPECT_TRUE(fs::exists(refused));
  EXPECT_TRUE(fs::exists(root_ / "ro/b.bin"));
  EXPECT_FALSE(fs::exists(movable));
  EXPECT_TRUE(fs::exists(trash / "files/a (1).bin"));
  EXPECT_FALSE(fs::exists(trash / "files/b (1).bin"));
  EXPECT_FALSE(fs::exists(trash / "info/b (1).bin.trashinfo"));

  CallResult history = app_.call("ListScans", json::array());
  ASSERT_FALSE(history.error);
  ASSERT_EQ(history.result.size(), 1u);
  EXPECT_EQ(history.result[0]["trashedFiles"], 1);
  EXPECT_EQ(history.result[0]["trashedBytes"], 70000);
}

}  // namespace
}  // namespace kelva
