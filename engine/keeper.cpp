// Keeper order, the split of a group into roles, and the order of groups.
#include "engine/keeper.h"

#include <algorithm>

namespace kelva {

void sortFiles(std::vector<FileRef>& files) {
  std::stable_sort(files.begin(), files.end(), [](const FileRef& a, const FileRef& b) {
    if (a->Priority != b->Priority) return a->Priority < b->Priority;
    return a->Path < b->Path;  // std::string compares bytes as unsigned: byte order
  });
}

// files must not be empty, since its front is taken as the keeper. Hard links of the keeper go to
// Aliases, files tying the keeper's score go to review, and every other file is deleted.
Group classify(const std::string& checksum, std::vector<FileRef> files) {
  Group g;
  g.Checksum = checksum;
  g.Keep = files.front();
  g.Size = g.Keep->Size;
  const FileInfo& keep = *g.Keep;
  for (size_t i = 1; i < files.size(); ++i) {
    const FileRef& f = files[i];
    // An ino of 0 means unavailable, so files without inode data are never taken as links.
    if (f->ino != 0 && f->dev == keep.dev && f->ino == keep.ino) {
      g.Aliases.push_back(f);
    } else if (f->Priority == keep.Priority) {
      g.Ambiguous.push_back(f);
    } else {
      g.Delete.push_back(f);
    }
  }
  // The keeper is put first so review shows every tied file.
  if (!g.Ambiguous.empty()) g.Ambiguous.insert(g.Ambiguous.begin(), g.Keep);
  g.Files = std::move(files);
  return g;
}

void sortGroups(std::vector<Group>& groups) {
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
    const int64_t ra = Reclaimable(a), rb = Reclaimable(b);
    // A group of Size 100 with 3 deletes (300) sorts before a group of Size 1000 with none.
    if (ra != rb) return ra > rb;
    return a.Checksum < b.Checksum;
  });
}

}  // namespace kelva
