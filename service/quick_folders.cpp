/*
 * Builds the paths of the three quick folders under the home folder and checks each one with stat,
 * which follows symbolic links, to see whether it is a folder now. listQuickFolders reports all
 * three; quickScanRoots keeps only the named ones that exist.
 */
#include "service/quick_folders.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>

#include "engine/paths.h"
#include "service/home.h"

namespace kelva {

namespace {

constexpr std::array<const char*, 3> kQuickFolders = {"Desktop", "Downloads", "Documents"};

bool isFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

Result<std::vector<QuickFolder>> listQuickFolders() {
  Result<std::string> home = homeFolder();
  if (!home) return home.error();
  std::vector<QuickFolder> folders;
  for (const char* name : kQuickFolders) {
    const std::string path = joinPath(home.value(), name);
    folders.push_back({name, path, isFolder(path)});
  }
  return folders;
}

Result<std::vector<std::string>> quickScanRoots(const std::vector<std::string>& names) {
  Result<std::string> home = homeFolder();
  if (!home) return home.error();
  std::vector<std::string> roots;
  for (const char* name : kQuickFolders) {
    // Looping over kQuickFolders rather than names fixes the order and drops repeats: names
    // {"Documents", "Desktop", "Desktop"} give Desktop, then Documents.
    if (std::find(names.begin(), names.end(), name) == names.end()) continue;
    const std::string path = joinPath(home.value(), name);
    if (isFolder(path)) roots.push_back(path);
  }
  if (roots.empty()) return Error{"choose at least one of Desktop, Downloads or Documents"};
  return roots;
}

}  // namespace kelva
