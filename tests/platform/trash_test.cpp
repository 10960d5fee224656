// The real freedesktop.org Trash through GIO, in the temporary home folder of temp_home.h.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/linux/linux_desktop.h"
#include "tests/platform/temp_home.h"

namespace kelva {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A fresh folder inside parent, removed with everything in it at the end of the test.
class ScratchFolder {
 public:
  explicit ScratchFolder(const fs::path& parent) {
    std::string pattern = (parent / "kelva-trash-XXXXXX").string();
    // If mkdtemp fails, path_ is left empty instead of throwing; the /dev/shm test checks for that
    // before going on.
    path_ = mkdtemp(pattern.data()) != nullptr ? pattern : "";
  }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  fs::path write(const std::string& name, const std::string& content) const {
    fs::path file = path_ / name;
    std::ofstream(file) << content;
    return file;
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

TEST(LinuxTrash, MovesTheFileIntoTheHomeTrashWithItsInfo) {
  // The scratch folder lies inside the temporary home, whose Trash is .local/share/Trash.
  ScratchFolder folder(test::temporaryHome());
  fs::path file = folder.write("report.pdf", "content");
  LinuxDesktop desktop;

  // std::nullopt means the move succeeded; a failure comes back as text.
  EXPECT_EQ(desktop.trashItem(file), std::nullopt);

  fs::path trash = fs::path(test::temporaryHome()) / ".local/share/Trash";
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(fs::exists(trash / "files/report.pdf"));
  std::ifstream info(trash / "info/report.pdf.trashinfo");
  std::string text((std::istreambuf_iterator<char>(info)), std::istreambuf_iterator<char>());
  // The .trashinfo file records the original absolute path in its Path= line.
  EXPECT_THAT(text, HasSubstr("Path=" + file.string()));
}

TEST(LinuxTrash, AMissingFileGivesGiosMessage) {
  ScratchFolder folder(test::temporaryHome());
  fs::path missing = folder.path() / "gone.txt";

  std::optional<std::string> failure = LinuxDesktop().trashItem(missing);

  ASSERT_TRUE(failure.has_value());
  // GIO's message is passed through unchanged, naming the missing path.
  EXPECT_EQ(*failure, "Error trashing file " + missing.string() + ": No such file or directory");
}

TEST(LinuxTrash, AFileOnASystemMountIsRefusedAndStays) {
  // /dev/shm lies outside the home; the expected refusal is GIO's own text, and the file must stay
  // where it is.
  ScratchFolder folder("/dev/shm");
  ASSERT_FALSE(folder.path().empty()) << "no /dev/shm";
  fs::path file = folder.write("cache.bin", "content");

  std::optional<std::string> failure = LinuxDesktop().trashItem(file);

  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(*failure, "Trashing on system internal mounts is not supported");
  EXPECT_TRUE(fs::exists(file));
}

}  // namespace
}  // namespace kelva
