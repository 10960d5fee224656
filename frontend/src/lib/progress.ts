// What the progress screen and the live banner derive from the latest "scan:progress" payload.

import type { ScanProgress } from "./records";

export const STAGE_LABELS = ["Finding files", "Reading files", "Comparing"] as const;

/** The progress a freshly adopted scan starts from. */
export function emptyProgress(id: string): ScanProgress {
  return { id, phase: "", done: 0, total: 0, name: "" };
}

export function isHashing(progress: ScanProgress): boolean {
  return progress.phase === "hashing";
}

/** 0 while finding files; while hashing 1, or 2 once every file has been read. */
export function stageOf(progress: ScanProgress): number {
  if (!isHashing(progress)) return 0;
  return progress.total > 0 && progress.done >= progress.total ? 2 : 1;
}

/** done ÷ total as a whole percent, a half rounding up; 0 when total is 0. */
export function percentOf(progress: ScanProgress): number {
  if (progress.total === 0) return 0;
  // Multiplying first keeps an exact half exact, so it rounds up as it should.
  return Math.round((progress.done * 100) / progress.total);
}

/** Headline while hashing: "Reading 840 files — 37%", or "Reading … files" before the count is known. */
export function readingHeadline(progress: ScanProgress): string {
  if (progress.total > 0) return `Reading ${progress.total} files — ${percentOf(progress)}%`;
  return "Reading … files";
}

/** Small line while finding files: the count with locale digit grouping, or "starting…". */
export function foundLine(progress: ScanProgress, locale?: string): string {
  if (progress.done > 0) return `${progress.done.toLocaleString(locale)} files found so far`;
  return "starting…";
}

/** Text of the live banner, with plain integers: "Scanning… reading 311/840 (37%)". */
export function bannerText(progress: ScanProgress): string {
  if (isHashing(progress)) {
    const total = progress.total > 0 ? String(progress.total) : "?";
    const percent = progress.total > 0 ? ` (${percentOf(progress)}%)` : "";
    return `Scanning… reading ${progress.done}/${total}${percent}`;
  }
  return `Scanning… ${progress.done ?? 0} files found so far`;
}
