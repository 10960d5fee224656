// The kernel's mount table (mountinfo form) and which of its entries a file manager shows as a
// volume. Pure functions except readMountTable, which reads one file. Any thread may call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/result.h"

namespace kelva {

struct MountEntry {
  std::string mountPoint;  // with the table's octal escapes (\040 for a blank) decoded
  std::string fsType;      // "ext4", "proc", "fuse.sshfs", ...
  std::string source;      // "/dev/sda1", "tmpfs", "none", ...
  unsigned major = 0;      // device number of the file system
  unsigned minor = 0;
};

// The entries of a mountinfo text in table order; malformed lines are skipped.
std::vector<MountEntry> parseMountInfo(std::string_view text);

// The entries of the mountinfo file at path, or "PATH: " and the system's text.
Result<std::vector<MountEntry>> readMountTable(const std::string& path);

// Whether a file manager lists entry as a place for user data: a real file system mounted below
// /media, /run/media or /mnt, or on a removable device; never a pseudo or system file system, a
// system folder ("/", /boot, /home, ...) nor one mounted in a hidden folder.
bool shownAsVolume(const MountEntry& entry, bool removable);

}  // namespace kelva
