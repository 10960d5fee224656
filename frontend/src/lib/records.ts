// The records that travel between the page and the application service, key for key as they arrive
// in JSON. Counts and byte sizes are integers; lists the service never filled arrive as null.

/** The four skip switches that every scan obeys. */
export interface ScanOptions {
  skipHidden: boolean;
  skipDevFolders: boolean;
  skipSystem: boolean;
  skipCloudOnly: boolean;
}

export type ScanMode = "quick" | "deep";

/** What the service proposes for one file: "keep", "delete", "review" or "link". */
export type FileAction = "keep" | "delete" | "review" | "link";

/** One file of a group of byte-identical files. */
export interface FileRow {
  path: string;
  name: string;
  /** Root name joined with the folder relative to it; empty when no root holds the file. */
  dir: string;
  size: number;
  humanSize: string;
  action: FileAction | string;
  reason: string;
  ext: string;
}

/** One group of byte-identical files; never empty. */
export interface GroupRow {
  /** Position in the result's groups, counted from 1. */
  id: number;
  checksum: string;
  size: number;
  humanSize: string;
  reclaimable: number;
  needsReview: boolean;
  files: FileRow[];
}

/** The result of one finished scan. At most 500 groups have a row; the totals cover all of them. */
export interface ScanResult {
  id: string;
  mode: ScanMode | string;
  roots: string[];
  groups: GroupRow[];
  groupsShown: number;
  groupsTotal: number;
  filesScanned: number;
  filesHashed: number;
  bytesHashed: number;
  symlinksSkipped: number;
  emptyFilesSkipped: number;
  smallFilesSkipped: number;
  foldersSkipped: number;
  hiddenFilesSkipped: number;
  cloudFilesSkipped: number;
  deleteCount: number;
  reviewCount: number;
  reclaimable: number;
  humanReclaimable: string;
  warnings: string[] | null;
}

/** One entry of the scan history, newest first in the list. */
export interface ScanRecord {
  id: string;
  mode: ScanMode | string;
  roots: string[];
  shortLabel: string;
  /** RFC 3339 local time with seconds and zone offset. */
  startedAt: string;
  filesScanned: number;
  duplicateGroups: number;
  reclaimable: number;
  humanReclaimable: string;
  trashedFiles: number;
  trashedBytes: number;
  /** Empty until something from this scan has been trashed. */
  humanTrashed: string;
}

/** One mounted volume. */
export interface DiskInfo {
  path: string;
  name: string;
  internal: boolean;
  totalBytes: number;
  freeBytes: number;
  humanTotal: string;
  humanFree: string;
}

/** One of the three folders of a quick scan: "Desktop", "Downloads" or "Documents". */
export interface QuickFolder {
  name: string;
  path: string;
  exists: boolean;
}

/** Outcome of one Move to Trash. */
export interface TrashResult {
  trashed: number;
  freed: number;
  /** One line per path not moved; null when nothing failed. */
  failed: string[] | null;
}

export interface AppInfo {
  version: string;
  onboarded: boolean;
}

/** Payload of "scan:progress". During "scanning" total is 0; during "hashing" done runs 1..total. */
export interface ScanProgress {
  id: string;
  phase: string;
  done: number;
  total: number;
  name: string;
}

/** Payload of "scan:done". */
export interface ScanDone {
  id: string;
  result: ScanResult;
}

/** Payload of "scan:failed". */
export interface ScanFailed {
  id: string;
  message: string;
}

/** Payload of "scan:cancelled". */
export interface ScanCancelled {
  id: string;
}

/** Every event the service emits, by name, with its payload. */
export interface ScanEvents {
  "scan:progress": ScanProgress;
  "scan:done": ScanDone;
  "scan:failed": ScanFailed;
  "scan:cancelled": ScanCancelled;
}
