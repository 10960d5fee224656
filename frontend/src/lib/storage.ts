// Local storage that never throws: storage that is missing, full or refusing reads as empty and
// drops writes, so the interface carries on with its in-memory values.

/** The stored text under key, or null when there is none or the storage cannot be read. */
export function readStored(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

/** Stores text under key; does nothing when the storage refuses. */
export function writeStored(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // Nothing persists; the caller's value stays in memory.
  }
}
