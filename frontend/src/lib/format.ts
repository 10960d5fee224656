// Formatting shared by the screens. Sizes that the service already formatted (humanSize and the
// like) are shown as they arrive; formatBytes covers the sizes the page adds up itself.

import type { DiskInfo } from "./records";

const UNITS = ["KB", "MB", "GB", "TB"];

/** "1023 B", "1.50 KB", … up to TB; two decimals rounded half up on the exact quotient. */
export function formatBytes(n: number): string {
  if (n < 1024) return `${n} B`;
  let value = n;
  let unit = -1;
  while (value >= 1024 && unit < UNITS.length - 1) {
    value /= 1024;
    unit++;
  }
  // Dividing by 1024 is exact, and toFixed breaks an exact tie towards the larger number.
  return `${value.toFixed(2)} ${UNITS[unit]}`;
}

/** "just now", "5m ago", "3h ago", "2d ago", then the locale's date; "" when t does not parse. */
export function timeAgo(t: string, now: number = Date.now()): string {
  const at = Date.parse(t);
  if (Number.isNaN(at)) return "";
  const minutes = Math.trunc((now - at) / 60000);
  if (minutes < 1) return "just now";
  if (minutes < 60) return `${minutes}m ago`;
  const hours = Math.trunc(minutes / 60);
  if (hours < 24) return `${hours}h ago`;
  const days = Math.trunc(hours / 24);
  if (days < 7) return `${days}d ago`;
  return new Date(at).toLocaleDateString();
}

// A user's home folder: /Users/NAME on macOS, /home/NAME on Linux.
const HOME_PREFIX = /^\/(?:Users|home)\/[^/]+(?=\/|$)/;

/** The roots joined with ", ", each with the user's home folder shown as "~". */
export function shortenHome(roots: readonly string[]): string {
  return roots.map((root) => root.replace(HOME_PREFIX, "~")).join(", ");
}

/** The used share of a disk, 0 to 1; 0 when its size is unknown. */
export function usedFraction(disk: Pick<DiskInfo, "totalBytes" | "freeBytes">): number {
  if (disk.totalBytes <= 0) return 0;
  return 1 - disk.freeBytes / disk.totalBytes;
}

/** "#" and the last 8 characters of a scan identifier. */
export function shortId(id: string): string {
  return `#${id.slice(-8)}`;
}

/** The first 12 characters of a group's checksum. */
export function fingerprint(checksum: string): string {
  return checksum.slice(0, 12);
}

/** The noun after a count: singular for exactly 1, plural otherwise ("set" / "sets"). */
export function nounFor(count: number, singular: string, plural = `${singular}s`): string {
  return count === 1 ? singular : plural;
}
