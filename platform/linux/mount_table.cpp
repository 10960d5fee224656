/*
 * Turns the kernel's mountinfo text into MountEntry records and decides which of them are user
 * volumes. parseMountInfo cuts the text at newlines and hands each line to parseLine. parseLine
 * splits on blanks, finds the "-" after the optional fields, and keeps the device numbers, mount
 * point, type and source; a line that fails is dropped. readMountTable feeds a whole file to that
 * parser. shownAsVolume filters entries by path rules and GLib's lists of system paths, devices
 * and file-system types.
 */
#include "platform/linux/mount_table.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <gio/gunixmounts.h>

namespace kelva {
namespace {

// Decodes the \ooo escapes the kernel writes for blanks, tabs, newlines and backslashes.
std::string unescapeOctal(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    // Needs a backslash and three more characters. A shorter tail or a non-octal digit is copied
    // as is, while "a\040b" becomes "a b".
    if (field[i] == '\\' && field.size() - i >= 4) {
      std::string_view digits = field.substr(i + 1, 3);
      bool octal = true;
      for (char c : digits) octal = octal && c >= '0' && c <= '7';
      if (octal) {
        out +=
            static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

std::vector<std::string_view> splitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

// Fields: id parent major:minor root mountpoint options [optional...] - fstype source superoptions
std::optional<MountEntry> parseLine(std::string_view line) {
  std::vector<std::string_view> fields = splitFields(line);
  // Optional fields start at index 6 and end at "-". Starting the scan there keeps the six fixed
  // fields from being taken as the separator.
  size_t dash = 6;
  while (dash < fields.size() && fields[dash] != "-") ++dash;
  // The dash must be followed by fstype and source. With 10 fields and "-" at 7, index 9 holds the
  // source and the line passes.
  if (fields.size() < 6 || dash + 2 >= fields.size()) {
    return std::nullopt;
  }
  MountEntry entry;
  std::string device(fields[2]);
  if (std::sscanf(device.c_str(), "%u:%u", &entry.major, &entry.minor) != 2) {
    return std::nullopt;
  }
  entry.mountPoint = unescapeOctal(fields[4]);
  entry.fsType = std::string(fields[dash + 1]);
  entry.source = unescapeOctal(fields[dash + 2]);
  return entry;
}

// Strictly below folder: "/media/usb" counts, but "/media" itself and "/mediaX" do not.
bool isUnder(std::string_view path, std::string_view folder) {
  return path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
         path[folder.size()] == '/';
}

// Pseudo file systems that GLib's list of system types does not name.
bool isPseudoFileSystem(const std::string& fsType) {
  static const char* const kPseudo[] = {"nsfs", "bpf", "tracefs", "binfmt_misc", "efivarfs"};
  for (const char* name : kPseudo) {
    if (fsType == name) return true;
  }
  return g_unix_is_system_fs_type(fsType.c_str());
}

}  // namespace

std::vector<MountEntry> parseMountInfo(std::string_view text) {
  std::vector<MountEntry> entries;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (std::optional<MountEntry> entry = parseLine(text.substr(start, end - start))) {
      entries.push_back(std::move(*entry));
    }
    // Past the last line, start goes beyond the text and the loop ends, so a trailing newline adds
    // no empty line.
    start = end + 1;
  }
  return entries;
}

Result<std::vector<MountEntry>> readMountTable(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::string cause = std::strerror(errno);
    // Lowercases the first letter of the system text to fit the "PATH: cause" form, as in "no such
    // file or directory".
    if (!cause.empty()) cause[0] = static_cast<char>(std::tolower(cause[0]));
    return Error{path + ": " + cause};
  }
  std::stringstream text;
  text << in.rdbuf();
  return parseMountInfo(text.str());
}

bool shownAsVolume(const MountEntry& entry, bool removable) {
  const std::string& path = entry.mountPoint;
  // Any "/." rejects the path, as in "/home/u/.cache/x", and so do paths GLib calls
  // system-internal.
  if (path.empty() || path[0] != '/' || path.find("/.") != std::string::npos ||
      g_unix_is_mount_path_system_internal(path.c_str())) {
    return false;
  }
  if (isPseudoFileSystem(entry.fsType) || g_unix_is_system_device_path(entry.source.c_str())) {
    return false;
  }
  // A removable device is shown wherever it is mounted; any other device is shown only below these
  // three folders.
  return removable || isUnder(path, "/media") || isUnder(path, "/run/media") ||
         isUnder(path, "/mnt");
}

}  // namespace kelva
