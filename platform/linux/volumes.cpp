// The volumes a file manager lists: the start-up disk "/" and the user-visible mounts of the
// kernel's mount table, each with its capacity from statvfs.

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/paths.h"
#include "platform/linux/linux_desktop.h"
#include "platform/linux/mount_table.h"

namespace kelva {
namespace {

// Decodes udev's \xHH escapes in a /dev/disk/by-label name ("My\x20Disk" is "My Disk").
std::string decodeUdevName(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
        std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
      out += static_cast<char>(std::stoi(name.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += name[i];
    }
  }
  return out;
}

// The file system label udev published for the block device major:minor, or "".
std::string deviceLabel(unsigned major, unsigned minor) {
  std::error_code ec;
  std::filesystem::directory_iterator it("/dev/disk/by-label", ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    struct stat st;
    if (stat(it->path().c_str(), &st) == 0 && S_ISBLK(st.st_mode) &&
        st.st_rdev == makedev(major, minor)) {
      return decodeUdevName(it->path().filename().string());
    }
  }
  return "";
}

// Whether the block device major:minor, or the disk it is a partition of, is removable.
bool isRemovable(unsigned major, unsigned minor) {
  if (major == 0) {
    return false;  // anonymous devices: network, FUSE and pseudo file systems
  }
  std::string device = "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
  for (const char* flag : {"/removable", "/../removable"}) {
    std::ifstream in(device + flag);
    char c = 0;
    if (in >> c) {
      return c == '1';
    }
  }
  return false;
}

// The volume mounted at path, or nullopt when its statistics cannot be read.
std::optional<Volume> describe(const std::string& path, std::string name) {
  struct statvfs st;
  if (statvfs(path.c_str(), &st) != 0) {
    return std::nullopt;
  }
  Volume volume;
  volume.path = path;
  volume.name = std::move(name);
  volume.totalBytes = static_cast<int64_t>(st.f_blocks) * static_cast<int64_t>(st.f_frsize);
  volume.freeBytes = static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
  return volume;
}

}  // namespace

Result<std::vector<Volume>> LinuxDesktop::listVolumes() {
  Result<std::vector<MountEntry>> table = readMountTable(mountTable_);
  if (!table) {
    return table.error();
  }
  // A later mount at the same place hides the earlier one.
  std::map<std::string, const MountEntry*> visible;
  for (const MountEntry& entry : table.value()) {
    visible[entry.mountPoint] = &entry;
  }

  std::vector<Volume> volumes;
  std::string rootLabel;
  if (auto root = visible.find("/"); root != visible.end()) {
    rootLabel = deviceLabel(root->second->major, root->second->minor);
  }
  if (std::optional<Volume> root = describe("/", rootLabel.empty() ? "Computer" : rootLabel)) {
    root->internal = true;
    volumes.push_back(std::move(*root));
  }
  for (const auto& [path, entry] : visible) {
    if (path == "/" || !shownAsVolume(*entry, isRemovable(entry->major, entry->minor))) {
      continue;
    }
    std::string label = deviceLabel(entry->major, entry->minor);
    if (std::optional<Volume> volume = describe(path, label.empty() ? baseName(path) : label)) {
      volumes.push_back(std::move(*volume));
    }
  }
  return volumes;
}

}  // namespace kelva
