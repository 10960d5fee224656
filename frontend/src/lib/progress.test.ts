import { describe, expect, it } from "vitest";
import {
  bannerText,
  emptyProgress,
  foundLine,
  percentOf,
  readingHeadline,
  stageOf,
} from "./progress";

const at = (phase: string, done: number, total: number) => ({
  ...emptyProgress("scan-1"),
  phase,
  done,
  total,
});

describe("stage and percent", () => {
  it.each([
    ["", 0, 0, 0, 0],
    ["scanning", 1234, 0, 0, 0],
    ["hashing", 0, 0, 1, 0],
    ["hashing", 311, 840, 1, 37],
    ["hashing", 1, 8, 1, 13], // 12.5 rounds up
    ["hashing", 840, 840, 2, 100],
    ["hashing", 841, 840, 2, 100],
  ])("%s %d/%d is stage %d at %d%%", (phase, done, total, stage, percent) => {
    expect(stageOf(at(phase, done, total))).toBe(stage);
    expect(percentOf(at(phase, done, total))).toBe(percent);
  });
});

describe("progress texts", () => {
  it.each([
    [at("", 0, 0), "Scanning… 0 files found so far"],
    [at("scanning", 1234, 0), "Scanning… 1234 files found so far"],
    [at("hashing", 311, 840), "Scanning… reading 311/840 (37%)"],
    [at("hashing", 0, 0), "Scanning… reading 0/?"],
  ])("the live banner reads %j as %j", (progress, text) => {
    expect(bannerText(progress)).toBe(text);
  });

  it("groups the found count the locale's way and starts with starting…", () => {
    expect(foundLine(at("scanning", 12345, 0), "en-US")).toBe("12,345 files found so far");
    expect(foundLine(at("scanning", 0, 0), "en-US")).toBe("starting…");
  });

  it("shows the count and percent while reading, … before the count is known", () => {
    expect(readingHeadline(at("hashing", 311, 840))).toBe("Reading 840 files — 37%");
    expect(readingHeadline(at("hashing", 0, 0))).toBe("Reading … files");
  });
});
