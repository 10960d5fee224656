import { describe, expect, it } from "vitest";
import { disk } from "../test/fixtures";
import { initialTicks, pickDiskPath, quickScanLabel, selectedFolderNames } from "./setupChoices";

const folders = [
  { name: "Desktop", path: "/h/Desktop", exists: true },
  { name: "Downloads", path: "/h/Downloads", exists: false },
  { name: "Documents", path: "/h/Documents", exists: true },
];

describe("quick folders", () => {
  it.each([
    [[], "Scan —"],
    [["Desktop"], "Scan Desktop"],
    [["Desktop", "Documents"], "Scan 2 folders"],
    [["Desktop", "Downloads", "Documents"], "Scan 3 folders"],
  ])("%j labels the button %j", (selected, label) => {
    expect(quickScanLabel(selected)).toBe(label);
  });

  it("selects ticked folders that exist, in list order", () => {
    const ticked = new Set(["Documents", "Downloads", "Desktop", "Music"]);
    expect(selectedFolderNames(folders, ticked)).toEqual(["Desktop", "Documents"]);
  });

  it("ticks every existing folder when nothing is stored, and the stored set otherwise", () => {
    expect(initialTicks(null, folders)).toEqual(new Set(["Desktop", "Documents"]));
    expect(initialTicks(new Set(), folders)).toEqual(new Set());
    expect(initialTicks(new Set(["Downloads"]), folders)).toEqual(new Set(["Downloads"]));
  });
});

describe("pickDiskPath", () => {
  const disks = [disk("/Volumes/USB", false), disk("/", true), disk("/Volumes/Data", true)];

  it.each([
    ["", "/"],
    ["/Volumes/USB", "/Volumes/USB"],
    ["/Volumes/Gone", "/"],
  ])("from %j picks %j", (picked, path) => {
    expect(pickDiskPath(disks, picked)).toBe(path);
  });

  it("falls back to the first disk, then to none", () => {
    expect(pickDiskPath([disk("/Volumes/USB", false)], "")).toBe("/Volumes/USB");
    expect(pickDiskPath([], "/")).toBe("");
  });
});
