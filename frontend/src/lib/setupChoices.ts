// The choices of the scan setup screen: which quick folders are selected, what the quick-scan
// button says, and which disk is picked.

import type { DiskInfo, QuickFolder } from "./records";

/** Names of the existing quick folders that are ticked, in list order. */
export function selectedFolderNames(
  folders: readonly QuickFolder[],
  ticked: ReadonlySet<string>,
): string[] {
  return folders.filter((f) => f.exists && ticked.has(f.name)).map((f) => f.name);
}

/** "Scan —", "Scan Desktop" or "Scan 3 folders". */
export function quickScanLabel(selected: readonly string[]): string {
  if (selected.length === 0) return "Scan —";
  if (selected.length === 1) return `Scan ${selected[0]}`;
  return `Scan ${selected.length} folders`;
}

/** The ticks of a fresh setup: the stored ones if any were stored, else every existing folder. */
export function initialTicks(
  stored: ReadonlySet<string> | null,
  folders: readonly QuickFolder[],
): Set<string> {
  if (stored) return new Set(stored);
  return new Set(folders.filter((f) => f.exists).map((f) => f.name));
}

/** Keeps the picked path while a disk has it; else the first internal disk, the first disk, or "". */
export function pickDiskPath(disks: readonly DiskInfo[], picked: string): string {
  if (disks.some((d) => d.path === picked)) return picked;
  return (disks.find((d) => d.internal) ?? disks[0])?.path ?? "";
}
