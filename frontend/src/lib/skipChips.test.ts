import { describe, expect, it } from "vitest";
import { result } from "../test/fixtures";
import { skipChips } from "./skipChips";

describe("skipChips", () => {
  it("shows nothing when nothing was skipped", () => {
    expect(skipChips(result([]))).toEqual([]);
  });

  it("lists the counters above 0 in their fixed order", () => {
    const scan = result([], {
      symlinksSkipped: 2,
      foldersSkipped: 1,
      smallFilesSkipped: 40,
      cloudFilesSkipped: 3,
      hiddenFilesSkipped: 7,
      emptyFilesSkipped: 5,
    });
    expect(skipChips(scan).map((c) => c.text)).toEqual([
      "1 folder skipped",
      "7 hidden skipped",
      "3 in iCloud skipped",
      "40 small skipped",
      "5 empty skipped",
      "2 symlinks skipped",
    ]);
    expect(skipChips(result([], { foldersSkipped: 4 }))).toEqual([
      { text: "4 folders skipped", tooltip: "Folders left out by your skip choices" },
    ]);
  });
});
