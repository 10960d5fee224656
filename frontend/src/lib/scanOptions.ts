// The scan options store: the four skip switches, shared by the setup screen (which changes them)
// and the root view (which reads them at each start). Read from local storage once when the page
// loads and written back at once and after every change.

import { writable, type Writable } from "svelte/store";
import type { ScanOptions } from "./records";
import { readStored, writeStored } from "./storage";

export const SCAN_OPTIONS_KEY = "kelva:scanOptions";

export const SCAN_OPTION_NAMES = [
  "skipHidden",
  "skipDevFolders",
  "skipSystem",
  "skipCloudOnly",
] as const satisfies readonly (keyof ScanOptions)[];

/** Stored members laid over the defaults (all true); anything unreadable keeps the default. */
export function parseScanOptions(stored: string | null): ScanOptions {
  let saved: unknown = null;
  try {
    saved = stored === null ? null : JSON.parse(stored);
  } catch {
    saved = null;
  }
  const members = saved !== null && typeof saved === "object" && !Array.isArray(saved) ? saved : {};
  const options = {} as ScanOptions;
  for (const name of SCAN_OPTION_NAMES) {
    const value = (members as Record<string, unknown>)[name];
    options[name] = typeof value === "boolean" ? value : true;
  }
  return options;
}

/** A store loaded from local storage that writes itself back now and on every set. */
export function createScanOptionsStore(): Writable<ScanOptions> {
  const store = writable(parseScanOptions(readStored(SCAN_OPTIONS_KEY)));
  store.subscribe((options) => writeStored(SCAN_OPTIONS_KEY, JSON.stringify(options)));
  return store;
}

export const scanOptions = createScanOptionsStore();
