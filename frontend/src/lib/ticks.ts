// The ticks that choose which files of a result go to the Trash. A file row is known by its path;
// rows whose action is "link" can never be ticked.

import type { FileRow, GroupRow, ScanResult } from "./records";

export function isTickable(file: FileRow): boolean {
  return file.action !== "link";
}

/** Every file row of every group, in order, that can be ticked; none without a result. */
export function tickableRows(result: ScanResult | null): FileRow[] {
  if (!result) return [];
  return result.groups.flatMap((group) => group.files.filter(isTickable));
}

/** The ticks a fresh result starts with: the path of every row whose action is "delete". */
export function defaultTicks(result: ScanResult): Set<string> {
  const ticked = new Set<string>();
  for (const group of result.groups) {
    for (const file of group.files) if (file.action === "delete") ticked.add(file.path);
  }
  return ticked;
}

/** The sum of sizes of the tickable rows that are ticked. */
export function tickedTotal(rows: readonly FileRow[], ticked: ReadonlySet<string>): number {
  let total = 0;
  for (const row of rows) if (ticked.has(row.path)) total += row.size;
  return total;
}

/** The group would lose every file it has: all its tickable rows (at least one) are ticked. */
export function removesEveryCopy(group: GroupRow, ticked: ReadonlySet<string>): boolean {
  const rows = group.files.filter(isTickable);
  return rows.length > 0 && rows.every((row) => ticked.has(row.path));
}

/** A copy of ticked with path added (on) or removed. */
export function withTick(ticked: ReadonlySet<string>, path: string, on: boolean): Set<string> {
  const next = new Set(ticked);
  if (on) next.add(path);
  else next.delete(path);
  return next;
}
