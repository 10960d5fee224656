// The chips of the measure bar that tell what a scan passed over, in a fixed order.

import { nounFor } from "./format";
import type { ScanResult } from "./records";

export interface SkipChip {
  text: string;
  tooltip: string;
}

/** One chip for each skip counter above 0. */
export function skipChips(result: ScanResult): SkipChip[] {
  const chips: [number, string, string][] = [
    [
      result.foldersSkipped,
      `${nounFor(result.foldersSkipped, "folder")} skipped`,
      "Folders left out by your skip choices",
    ],
    [result.hiddenFilesSkipped, "hidden skipped", ""],
    [
      result.cloudFilesSkipped,
      "in iCloud skipped",
      "iCloud files not stored on this Mac; reading them would download them",
    ],
    [result.smallFilesSkipped, "small skipped", "Files under 64 KB are not read"],
    [result.emptyFilesSkipped, "empty skipped", ""],
    [result.symlinksSkipped, "symlinks skipped", ""],
  ];
  return chips
    .filter(([count]) => count > 0)
    .map(([count, words, tooltip]) => ({ text: `${count} ${words}`, tooltip }));
}
