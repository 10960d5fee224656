// Small builders for the records tests need; each fills every key with a plausible value.

import type { DiskInfo, FileRow, GroupRow, ScanRecord, ScanResult } from "../lib/records";

export function file(path: string, action: string, size = 1000, dir = ""): FileRow {
  const name = path.slice(path.lastIndexOf("/") + 1);
  const reasons: Record<string, string> = {
    keep: "original",
    delete: "named as a copy",
    review: "nothing marks either file as the copy",
    link: "hard link — removing it frees nothing",
  };
  return {
    path,
    name,
    dir,
    size,
    humanSize: `${size} B`,
    action,
    reason: reasons[action] ?? "",
    ext: name.includes(".") ? name.slice(name.lastIndexOf(".") + 1).toLowerCase() : "",
  };
}

export function group(checksum: string, files: FileRow[], needsReview = false): GroupRow {
  const size = files[0]?.size ?? 0;
  const copies = files.filter((f) => f.action === "delete").length;
  return {
    id: 0,
    checksum,
    size,
    humanSize: `${size} B`,
    reclaimable: size * copies,
    needsReview,
    files,
  };
}

export function result(groups: GroupRow[], overrides: Partial<ScanResult> = {}): ScanResult {
  return {
    id: "scan-1765800000000000001",
    mode: "quick",
    roots: ["/Users/ann/Desktop", "/Users/ann/Downloads"],
    groups: groups.map((g, i) => ({ ...g, id: i + 1 })),
    groupsShown: groups.length,
    groupsTotal: groups.length,
    filesScanned: 520,
    filesHashed: 40,
    bytesHashed: 123456,
    symlinksSkipped: 0,
    emptyFilesSkipped: 0,
    smallFilesSkipped: 0,
    foldersSkipped: 0,
    hiddenFilesSkipped: 0,
    cloudFilesSkipped: 0,
    deleteCount: 0,
    reviewCount: 0,
    reclaimable: 0,
    humanReclaimable: "0 B",
    warnings: null,
    ...overrides,
  };
}

export function disk(path: string, internal: boolean, name = path): DiskInfo {
  return {
    path,
    name,
    internal,
    totalBytes: 1000,
    freeBytes: 250,
    humanTotal: "1000 B",
    humanFree: "250 B",
  };
}

export function record(id: string, overrides: Partial<ScanRecord> = {}): ScanRecord {
  return {
    id,
    mode: "quick",
    roots: ["/Users/ann/Desktop"],
    shortLabel: "Desktop",
    startedAt: new Date().toISOString(),
    filesScanned: 520,
    duplicateGroups: 12,
    reclaimable: 1258291,
    humanReclaimable: "1.20 MB",
    trashedFiles: 0,
    trashedBytes: 0,
    humanTrashed: "",
    ...overrides,
  };
}
