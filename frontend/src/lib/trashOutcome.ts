// What the page says after a move to the Trash, and which scan it runs again to show what is left.

import { formatBytes, nounFor } from "./format";
import type { ScanResult, TrashResult } from "./records";

/** "Nothing was moved." or "Moved 3 files to Trash — 1.20 MB freed. Recover them from Finder." */
export function trashNotice(outcome: TrashResult): string {
  if (outcome.trashed === 0) return "Nothing was moved.";
  const files = `${outcome.trashed} ${nounFor(outcome.trashed, "file")}`;
  return `Moved ${files} to Trash — ${formatBytes(outcome.freed)} freed. Recover them from Finder.`;
}

/** The failure lines, one per line; empty when nothing failed. */
export function trashFailures(outcome: TrashResult): string {
  return (outcome.failed ?? []).join("\n");
}

export type ScanRequest = { kind: "quick"; names: string[] } | { kind: "deep"; path: string };

/** The last element of a path, ignoring trailing slashes. */
function lastElement(path: string): string {
  const trimmed = path.replace(/\/+$/, "");
  return trimmed.slice(trimmed.lastIndexOf("/") + 1);
}

/** The same place again: a quick scan of the roots' folder names, else a deep scan of the first root. */
export function rescanOf(result: Pick<ScanResult, "mode" | "roots">): ScanRequest {
  if (result.mode === "quick") return { kind: "quick", names: result.roots.map(lastElement) };
  return { kind: "deep", path: result.roots[0] ?? "" };
}
