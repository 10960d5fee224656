// Acting on files of the current result: moving them to the Trash and revealing one. Both accept
// only paths that the current result shows (the keys of known); a move also only the very file
// the scan found there.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "engine/paths.h"
#include "engine/system_error.h"
#include "service/app.h"
#include "service/history.h"

namespace kelva {

TrashResult App::MoveToTrash(const std::vector<std::string>& paths) {
  TrashResult result;
  // Held throughout, so two moves run one after the other and a scan ending meanwhile waits
  // before replacing the result this move works on.
  std::lock_guard lock(mu);
  for (const std::string& path : paths) {
    auto entry = known.find(path);
    if (entry == known.end()) {
      result.failed.push_back(path + ": not part of the last scan");
      continue;
    }
    const std::string name = baseName(path);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      result.failed.push_back(name + ": lstat " + path + ": " + systemErrorText(errno));
      continue;
    }
    if (!S_ISREG(st.st_mode)) {
      result.failed.push_back(name + ": not a regular file");
      continue;
    }
    // Another file at the path (saved over, or reached through a folder since swapped for a
    // link to elsewhere) is not the one the user saw listed.
    const KnownFile& listed = entry->second;
    if (static_cast<uint64_t>(st.st_dev) != listed.dev ||
        static_cast<uint64_t>(st.st_ino) != listed.ino) {
      result.failed.push_back(name + ": replaced since the scan");
      continue;
    }
    if (std::optional<std::string> failure = desktop_.trashItem(path)) {
      result.failed.push_back(name + ": " + *failure);
      continue;
    }
    result.trashed += 1;
    result.freed += listed.size;
    known.erase(entry);
  }
  std::sort(result.failed.begin(), result.failed.end());
  if (result.trashed > 0 && current) {
    if (Status s = updateScanTrashed(current->id, result.trashed, result.freed)) {
      result.failed.push_back("history not updated: " + s->message);
    }
  }
  return result;
}

Status App::RevealInFinder(const std::string& path) {
  {
    std::lock_guard lock(mu);
    if (known.find(path) == known.end()) return Error{"not part of the last scan"};
  }
  desktop_.revealItem(path);
  return std::nullopt;
}

}  // namespace kelva
