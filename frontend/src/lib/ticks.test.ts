import { describe, expect, it } from "vitest";
import { file, group, result } from "../test/fixtures";
import { defaultTicks, removesEveryCopy, tickableRows, tickedTotal, withTick } from "./ticks";

const photos = group("aaa", [
  file("/d/photo.jpg", "keep", 300),
  file("/d/photo copy.jpg", "delete", 300),
  file("/d/photo link.jpg", "link", 300),
]);
const reports = group(
  "bbb",
  [file("/d/a/report.pdf", "review", 50), file("/d/b/report.pdf", "review", 50)],
  true,
);
const scan = result([photos, reports]);

describe("ticks", () => {
  it("start with exactly the rows to delete", () => {
    expect(defaultTicks(scan)).toEqual(new Set(["/d/photo copy.jpg"]));
  });

  it("never offer links", () => {
    expect(tickableRows(scan).map((f) => f.path)).toEqual([
      "/d/photo.jpg",
      "/d/photo copy.jpg",
      "/d/a/report.pdf",
      "/d/b/report.pdf",
    ]);
    expect(tickableRows(null)).toEqual([]);
  });

  it("add up the sizes of ticked tickable rows only", () => {
    const ticked = new Set(["/d/photo copy.jpg", "/d/b/report.pdf", "/elsewhere"]);
    expect(tickedTotal(tickableRows(scan), ticked)).toBe(350);
  });

  it("warn when every tickable row of a group is ticked", () => {
    let ticked = defaultTicks(scan);
    expect(removesEveryCopy(photos, ticked)).toBe(false);
    ticked = withTick(ticked, "/d/photo.jpg", true);
    expect(removesEveryCopy(photos, ticked)).toBe(true);
    ticked = withTick(ticked, "/d/photo copy.jpg", false);
    expect(removesEveryCopy(photos, ticked)).toBe(false);
  });

  it("do not warn for a group of links only", () => {
    const links = group("ccc", [file("/l/1", "link"), file("/l/2", "link")]);
    expect(removesEveryCopy(links, new Set(["/l/1", "/l/2"]))).toBe(false);
  });

  it("change by copy, leaving the old set alone", () => {
    const before = new Set(["/a"]);
    const after = withTick(before, "/b", true);
    expect([...before]).toEqual(["/a"]);
    expect([...after]).toEqual(["/a", "/b"]);
  });
});
