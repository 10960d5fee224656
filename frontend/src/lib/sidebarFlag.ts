// The sidebar flag kept in local storage: "1" open, "0" closed.

import { readStored, writeStored } from "./storage";

export const SIDEBAR_OPEN_KEY = "kelva:sidebarOpen";

/** Open unless the stored text is exactly "0". */
export function loadSidebarOpen(): boolean {
  return readStored(SIDEBAR_OPEN_KEY) !== "0";
}

export function saveSidebarOpen(open: boolean): void {
  writeStored(SIDEBAR_OPEN_KEY, open ? "1" : "0");
}
