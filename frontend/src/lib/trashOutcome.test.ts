import { describe, expect, it } from "vitest";
import { rescanOf, trashFailures, trashNotice } from "./trashOutcome";

describe("after a move to the Trash", () => {
  it.each([
    [{ trashed: 0, freed: 0, failed: null }, "Nothing was moved."],
    [
      { trashed: 1, freed: 1024, failed: null },
      "Moved 1 file to Trash — 1.00 KB freed. Recover them from Finder.",
    ],
    [
      { trashed: 3, freed: 1258291, failed: null },
      "Moved 3 files to Trash — 1.20 MB freed. Recover them from Finder.",
    ],
  ])("%j gives the notice %j", (outcome, notice) => {
    expect(trashNotice(outcome)).toBe(notice);
  });

  it("lists failures one per line", () => {
    expect(trashFailures({ trashed: 0, freed: 0, failed: null })).toBe("");
    expect(trashFailures({ trashed: 0, freed: 0, failed: ["/a: gone", "/b: denied"] })).toBe(
      "/a: gone\n/b: denied",
    );
  });

  it.each([
    [
      { mode: "quick", roots: ["/Users/ann/Desktop", "/Users/ann/Documents/"] },
      { kind: "quick", names: ["Desktop", "Documents"] },
    ],
    [
      { mode: "deep", roots: ["/Volumes/Backup", "/other"] },
      { kind: "deep", path: "/Volumes/Backup" },
    ],
  ])("scans %j again as %j", (previous, request) => {
    expect(rescanOf(previous)).toEqual(request);
  });
});
