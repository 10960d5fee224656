// The quick-folder ticks kept in local storage: the names of the quick folders the user ticked,
// stored as a JSON list after every tick or untick.

import { readStored, writeStored } from "./storage";

export const QUICK_FOLDERS_KEY = "kelva:quickFolders";

/** The stored ticks as a set, or null when nothing usable is stored (absent, empty, bad JSON, not a list). */
export function loadQuickFolderTicks(): Set<string> | null {
  const stored = readStored(QUICK_FOLDERS_KEY);
  if (!stored) return null;
  let names: unknown;
  try {
    names = JSON.parse(stored);
  } catch {
    return null;
  }
  if (!Array.isArray(names)) return null;
  return new Set(names.filter((name): name is string => typeof name === "string"));
}

/** Stores the whole set of ticked names. */
export function saveQuickFolderTicks(ticks: ReadonlySet<string>): void {
  writeStored(QUICK_FOLDERS_KEY, JSON.stringify([...ticks]));
}
