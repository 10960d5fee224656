/*
 * Turns an engine Report into the page's result. buildRows copies the report totals, then makes
 * one GroupRow for each of the first 500 groups through fileRow, which also records every shown
 * path in the known-paths map. folderLabel and shortLabel give the human labels, and historyRecord
 * reduces a finished result to its history entry.
 */
#include "service/rows.h"

#include "engine/paths.h"
#include "engine/unicode_case.h"
#include "service/home.h"
#include "service/human_size.h"

namespace kelva {

namespace {

// The name's extension in lower case without its dot: "jpg" for Photo.JPG, "" for README.
std::string extension(const std::string& name) {
  // The last dot decides: "archive.tar.gz" gives "gz", ".bashrc" gives "bashrc" and "notes." gives
  // "".
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return "";
  return lowerCase(std::string_view(name).substr(dot + 1));
}

// The folder label of path: the first root holding it, joined with the folder below that root.
std::string folderLabel(const std::vector<std::string>& roots, const std::string& path) {
  const std::string folder = dirName(cleanPath(path));
  for (const std::string& root : roots) {
    std::optional<std::string> rel = relPath(cleanPath(root), folder);
    // Skips roots that do not hold the folder. With root "/home/u/Desktop" and file
    // "/home/u/Desktop/x/a.jpg", relPath giving "x" makes the label "Desktop/x", while a file
    // directly in the root is labelled "Desktop"; no matching root gives "".
    if (!rel || *rel == ".." || rel->starts_with("../")) continue;
    const std::string rootName = baseName(cleanPath(root));
    return *rel == "." ? rootName : joinPath(rootName, *rel);
  }
  return "";
}

}  // namespace

FileRow fileRow(KnownPaths& known, const std::vector<std::string>& roots, const FileInfo& file,
                const std::string& action, const std::string& reason) {
  // Assignment rather than insert, so a path shown twice keeps the identity of its latest row.
  known[file.Path] = KnownFile{file.Size, file.dev, file.ino};
  FileRow row;
  row.path = file.Path;
  row.name = baseName(file.Path);
  row.dir = folderLabel(roots, file.Path);
  row.size = file.Size;
  row.humanSize = humanSize(file.Size);
  row.action = action;
  row.reason = reason;
  row.ext = extension(row.name);
  return row;
}

std::string shortLabel(const std::string& mode, const std::vector<std::string>& roots) {
  // Roots "/home/u/Desktop" and "/home/u/Documents" give "Desktop, Documents".
  if (mode == "quick") {
    std::string label;
    for (const std::string& root : roots) {
      if (!label.empty()) label += ", ";
      label += baseName(root);
    }
    return label;
  }
  return roots.empty() ? "" : tildePath(roots.front());
}

ScanRows buildRows(const Report& report, const std::string& id, const std::string& mode,
                   const std::vector<std::string>& roots) {
  ScanRows rows;
  ScanResult& r = rows.result;
  r.id = id;
  r.mode = mode;
  r.roots = roots;
  r.filesScanned = report.FilesScanned;
  r.filesHashed = report.FilesHashed;
  r.bytesHashed = report.BytesHashed;
  r.symlinksSkipped = report.SymlinksSkipped;
  r.emptyFilesSkipped = report.EmptyFilesSkipped;
  r.smallFilesSkipped = report.SmallFilesSkipped;
  r.foldersSkipped = report.FoldersSkipped;
  r.hiddenFilesSkipped = report.HiddenFilesSkipped;
  r.cloudFilesSkipped = report.CloudFilesSkipped;
  // These totals come from the whole report, so they still count groups past the 500-row cap.
  r.deleteCount = DeleteCount(report);
  r.reviewCount = ReviewCount(report);
  r.reclaimable = TotalReclaimable(report);
  r.humanReclaimable = humanSize(r.reclaimable);
  r.warnings = report.Warnings;
  r.groupsTotal = int64_t(report.Groups.size());

  for (size_t k = 0; k < report.Groups.size() && k < kMaxGroupRows; ++k) {
    const Group& group = report.Groups[k];
    GroupRow row;
    // ids count from 1 in report order.
    row.id = int64_t(k + 1);
    row.checksum = group.Checksum;
    row.size = group.Size;
    row.humanSize = humanSize(group.Size);
    row.reclaimable = Reclaimable(group);
    row.needsReview = NeedsReview(group);
    auto add = [&](const FileRef& file, const char* action, const char* reason) {
      row.files.push_back(fileRow(rows.known, roots, *file, action, reason));
    };
    if (row.needsReview) {
      // Copies in Delete get no row here: the page leaves the whole group to the user.
      for (const FileRef& file : group.Ambiguous) {
        add(file, "review", "nothing marks either file as the copy");
      }
    } else {
      add(group.Keep, "keep", "original");
      for (const FileRef& file : group.Delete) add(file, "delete", "named as a copy");
    }
    // Hard links are listed in both branches, so a review group still shows them.
    for (const FileRef& file : group.Aliases) {
      add(file, "link", "hard link \u2014 removing it frees nothing");
    }
    r.groups.push_back(std::move(row));
  }
  // With 730 groups in the report, groupsTotal is 730 and groupsShown is 500.
  r.groupsShown = int64_t(r.groups.size());
  return rows;
}

// startedAt and the trash counts stay empty or zero here.
ScanRecord historyRecord(const ScanResult& result) {
  ScanRecord record;
  record.id = result.id;
  record.mode = result.mode;
  record.roots = result.roots;
  record.shortLabel = shortLabel(result.mode, result.roots);
  record.filesScanned = result.filesScanned;
  record.duplicateGroups = result.groupsTotal;
  record.reclaimable = result.reclaimable;
  record.humanReclaimable = result.humanReclaimable;
  return record;
}

}  // namespace kelva
