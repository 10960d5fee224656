// The scan engine's records: what a scan is asked to do (Options) and what it found (Report).
// Plain values with public fields; a Report belongs to whoever ScanPaths returned it to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelva {

// What to scan and what to pass over. The defaults are the application's own.
struct Options {
  bool Recursive = true;    // walk every folder below each root; false: the root's own entries only
  int64_t MinSize = 65536;  // regular files below this size are counted as small, never read
  bool SkipHidden = true;   // names beginning with "." are not examined (walk only)
  bool SkipDevFolders = true;
  bool SkipSystem = true;
  bool SkipCloudOnly = true;
};

// One file of a group. Shared (not copied) between the lists of its group.
struct FileInfo {
  std::string Path;      // root joined with the names below it, cleaned
  std::string Checksum;  // SHA-256, 64 lower-case hex digits
  int64_t Size = 0;      // bytes, as the walk measured it
  int64_t Priority = 0;  // copy score: the lower, the more likely the file to keep
  uint64_t dev = 0;      // st_dev, 0 when unavailable
  uint64_t ino = 0;      // st_ino, 0 when unavailable
};
using FileRef = std::shared_ptr<FileInfo>;

// Files of equal content, split into keeper, copies, files for review and hard links.
struct Group {
  std::string Checksum;
  int64_t Size = 0;                // taken from the keeper
  std::vector<FileRef> Files;      // keeper order: Priority, then Path (byte order)
  FileRef Keep;                    // always Files[0]
  std::vector<FileRef> Delete;     // copies to remove
  std::vector<FileRef> Ambiguous;  // empty, or the keeper followed by every file of its score
  std::vector<FileRef> Aliases;    // hard links of the keeper
};

bool NeedsReview(const Group& g);     // true when Ambiguous is not empty
int64_t Reclaimable(const Group& g);  // Size times the number of Delete entries

// The result of one scan.
struct Report {
  std::string Root;                // the first root
  std::vector<std::string> Roots;  // all roots, in the order given
  int64_t FilesScanned = 0;
  int64_t FilesHashed = 0;
  int64_t BytesHashed = 0;
  int64_t SymlinksSkipped = 0;
  int64_t EmptyFilesSkipped = 0;
  int64_t SmallFilesSkipped = 0;
  int64_t FoldersSkipped = 0;
  int64_t HiddenFilesSkipped = 0;
  int64_t CloudFilesSkipped = 0;
  std::vector<Group> Groups;          // Reclaimable descending, then Checksum ascending
  std::vector<std::string> Warnings;  // problems that did not stop the scan, in the order met
  Options opts;
};

int64_t DeleteCount(const Report& r);       // Delete entries over all groups
int64_t ReviewCount(const Report& r);       // groups that need review
int64_t TotalReclaimable(const Report& r);  // sum of Reclaimable over all groups

}  // namespace kelva
