// The mount table and the volumes built from it.

#include <sys/statvfs.h>

#include <gtest/gtest.h>

#include "platform/linux/linux_desktop.h"
#include "platform/linux/mount_table.h"

namespace kelva {
namespace {

TEST(LinuxVolumes, TheStartUpDiskComesFirstWithTheRootFileSystemsFigures) {
  Result<std::vector<Volume>> volumes = LinuxDesktop().listVolumes();
  ASSERT_TRUE(volumes.ok()) << volumes.error().message;
  ASSERT_FALSE(volumes->empty());

  struct statvfs root;
  ASSERT_EQ(statvfs("/", &root), 0);
  const Volume& first = volumes->front();
  EXPECT_EQ(first.path, "/");
  EXPECT_TRUE(first.internal);
  EXPECT_FALSE(first.name.empty());
  // The figures are the statvfs block counts times the fragment size, e.g. 1000 blocks of 4096
  // bytes give 4096000; free space uses f_bavail, the blocks available to unprivileged users, not
  // f_bfree.
  EXPECT_EQ(first.totalBytes, static_cast<int64_t>(root.f_blocks * root.f_frsize));
  EXPECT_EQ(first.freeBytes, static_cast<int64_t>(root.f_bavail * root.f_frsize));
  // Each later volume must be non-internal and must not be / again, so the root appears once, and
  // first.
  for (size_t i = 1; i < volumes->size(); ++i) {
    EXPECT_FALSE(volumes.value()[i].internal) << volumes.value()[i].path;
    EXPECT_NE(volumes.value()[i].path, "/");
  }
}

TEST(LinuxVolumes, AnUnreadableMountTableIsAnErrorNamingIt) {
  // The constructor argument names the mountinfo file to read; the error starts with that path and
  // ends with the lowercase system text.
  Result<std::vector<Volume>> volumes = LinuxDesktop("/nonexistent/mountinfo").listVolumes();
  ASSERT_FALSE(volumes.ok());
  EXPECT_EQ(volumes.error().message, "/nonexistent/mountinfo: no such file or directory");
}

TEST(MountTable, ParsesMountinfoLinesWithEscapesAndOptionalFields) {
  // The second line has the optional fields shared:7 and master:1 before the "-" separator and an
  // octal \040 escape for a space. The malformed third line is dropped, so three entries remain,
  // and "8:17" splits into major 8 and minor 17.
  std::vector<MountEntry> entries = parseMountInfo(
      "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
      "40 27 8:17 / /media/ann/My\\040Disk rw,nosuid shared:7 master:1 - vfat /dev/sdb1 rw\n"
      "this line is not a mount\n"
      "21 27 0:20 / /proc rw,relatime - proc proc rw");

  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].mountPoint, "/");
  EXPECT_EQ(entries[0].fsType, "ext4");
  EXPECT_EQ(entries[0].major, 254u);
  EXPECT_EQ(entries[1].mountPoint, "/media/ann/My Disk");
  EXPECT_EQ(entries[1].fsType, "vfat");
  EXPECT_EQ(entries[1].source, "/dev/sdb1");
  EXPECT_EQ(entries[1].major, 8u);
  EXPECT_EQ(entries[1].minor, 17u);
  EXPECT_EQ(entries[2].mountPoint, "/proc");
  EXPECT_EQ(entries[2].fsType, "proc");
}

TEST(MountTable, ShowsUserMountsAndLeavesOutSystemOnes) {
  struct Case {
    const char* mountPoint;
    const char* fsType;
    const char* source;
    bool removable;
    bool shown;
  };
  // The same exFAT mount at /home/ann/stick is shown only when removable. / and bare /mnt are left
  // out while /mnt/data is shown, and in these cases a dot-named folder under /media and tmpfs,
  // overlay, nsfs, autofs, proc and tracefs mounts are all left out.
  const Case cases[] = {
      {"/media/ann/USB", "vfat", "/dev/sdb1", true, true},
      {"/run/media/ann/Backup", "ext4", "/dev/sdc1", false, true},
      {"/mnt/data", "ext4", "/dev/sdd1", false, true},
      {"/mnt/share", "nfs4", "server:/export", false, true},
      {"/home/ann/stick", "exfat", "/dev/sde1", true, true},
      {"/home/ann/stick", "exfat", "/dev/sde1", false, false},
      {"/", "ext4", "/dev/vda", false, false},
      {"/mnt", "ext4", "/dev/sdd1", false, false},
      {"/boot", "vfat", "/dev/sda1", true, false},
      {"/media/ann/.hidden", "ext4", "/dev/sdf1", false, false},
      {"/mnt/scratch", "tmpfs", "tmpfs", false, false},
      {"/mnt/layer", "overlay", "overlay", false, false},
      {"/mnt/ns", "nsfs", "nsfs", false, false},
      {"/media/auto", "autofs", "systemd-1", false, false},
      {"/proc", "proc", "proc", false, false},
      {"/sys/kernel/tracing", "tracefs", "tracefs", false, false},
  };
  for (const Case& c : cases) {
    // Device numbers are fixed at 8:1, so only mount point, type, source and the removable flag
    // differ between cases.
    MountEntry entry{c.mountPoint, c.fsType, c.source, 8, 1};
    EXPECT_EQ(shownAsVolume(entry, c.removable), c.shown)
        << c.mountPoint << " " << c.fsType << (c.removable ? " removable" : "");
  }
}

}  // namespace
}  // namespace kelva
