import { get } from "svelte/store";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { loadQuickFolderTicks, QUICK_FOLDERS_KEY, saveQuickFolderTicks } from "./quickFolderTicks";
import { createScanOptionsStore, parseScanOptions, SCAN_OPTIONS_KEY } from "./scanOptions";
import { loadSidebarOpen, saveSidebarOpen, SIDEBAR_OPEN_KEY } from "./sidebarFlag";

const ALL_ON = { skipHidden: true, skipDevFolders: true, skipSystem: true, skipCloudOnly: true };

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe("scan options store", () => {
  it.each([
    [null, ALL_ON],
    ["not json", ALL_ON],
    ["[false]", ALL_ON],
    ["null", ALL_ON],
    ['{"skipHidden": false}', { ...ALL_ON, skipHidden: false }],
    ['{"skipSystem": "no", "skipCloudOnly": false}', { ...ALL_ON, skipCloudOnly: false }],
  ])("reads %j as %j", (stored, options) => {
    expect(parseScanOptions(stored)).toEqual(options);
  });

  it("writes the merged value back at once, all four members in order", () => {
    localStorage.setItem(SCAN_OPTIONS_KEY, '{"skipHidden": false}');
    const store = createScanOptionsStore();
    expect(get(store).skipHidden).toBe(false);
    expect(localStorage.getItem(SCAN_OPTIONS_KEY)).toBe(
      '{"skipHidden":false,"skipDevFolders":true,"skipSystem":true,"skipCloudOnly":true}',
    );
  });

  it("replaces a bad entry with the defaults and stores every change", () => {
    localStorage.setItem(SCAN_OPTIONS_KEY, "{oops");
    const store = createScanOptionsStore();
    expect(JSON.parse(localStorage.getItem(SCAN_OPTIONS_KEY)!)).toEqual(ALL_ON);
    store.update((o) => ({ ...o, skipDevFolders: false }));
    expect(JSON.parse(localStorage.getItem(SCAN_OPTIONS_KEY)!)).toEqual({
      ...ALL_ON,
      skipDevFolders: false,
    });
  });

  it("keeps working in memory when the storage throws", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("quota");
    });
    const store = createScanOptionsStore();
    store.update((o) => ({ ...o, skipHidden: false }));
    expect(get(store)).toEqual({ ...ALL_ON, skipHidden: false });
  });
});

describe("quick-folder ticks", () => {
  it.each([
    [null, null],
    ["", null],
    ["not json", null],
    ['{"Desktop": true}', null],
    ["[]", []],
    ['["Desktop", 3, "Documents"]', ["Desktop", "Documents"]],
  ])("reads %j as %j", (stored, names) => {
    if (stored !== null) localStorage.setItem(QUICK_FOLDERS_KEY, stored);
    const ticks = loadQuickFolderTicks();
    expect(ticks === null ? null : [...ticks]).toEqual(names);
  });

  it("stores the whole set and reads it back", () => {
    saveQuickFolderTicks(new Set(["Downloads", "Desktop"]));
    expect(localStorage.getItem(QUICK_FOLDERS_KEY)).toBe('["Downloads","Desktop"]');
    expect(loadQuickFolderTicks()).toEqual(new Set(["Desktop", "Downloads"]));
  });
});

describe("sidebar flag", () => {
  it.each([
    [null, true],
    ["", true],
    ["1", true],
    ["true", true],
    ["0", false],
  ])("stored %j means open=%s", (stored, open) => {
    if (stored !== null) localStorage.setItem(SIDEBAR_OPEN_KEY, stored);
    expect(loadSidebarOpen()).toBe(open);
  });

  it("stores 1 for open and 0 for closed", () => {
    saveSidebarOpen(false);
    expect(localStorage.getItem(SIDEBAR_OPEN_KEY)).toBe("0");
    saveSidebarOpen(true);
    expect(localStorage.getItem(SIDEBAR_OPEN_KEY)).toBe("1");
  });

  it("reads as open when the storage throws", () => {
    localStorage.setItem(SIDEBAR_OPEN_KEY, "0");
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(loadSidebarOpen()).toBe(true);
  });
});
