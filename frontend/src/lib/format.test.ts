import { describe, expect, it } from "vitest";
import {
  fingerprint,
  formatBytes,
  nounFor,
  shortId,
  shortenHome,
  timeAgo,
  usedFraction,
} from "./format";

describe("formatBytes", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.00 KB"],
    [1152, "1.13 KB"], // an exact tie goes to the larger neighbour
    [1536, "1.50 KB"],
    [1048576, "1.00 MB"],
    [1048575, "1024.00 KB"],
    [1.5 * 1024 ** 3, "1.50 GB"],
    [1024 ** 4, "1.00 TB"],
    [1024 ** 5, "1024.00 TB"],
  ])("%d bytes print as %s", (n, text) => {
    expect(formatBytes(n)).toBe(text);
  });
});

describe("timeAgo", () => {
  const now = Date.parse("2025-06-15T12:00:00Z");
  const ago = (ms: number) => new Date(now - ms).toISOString();
  const second = 1000;
  const minute = 60 * second;
  const hour = 60 * minute;
  const day = 24 * hour;

  it.each([
    [59 * second, "just now"],
    [60 * second, "1m ago"],
    [59 * minute + 59 * second, "59m ago"],
    [60 * minute, "1h ago"],
    [23 * hour + 59 * minute, "23h ago"],
    [24 * hour, "1d ago"],
    [6 * day + 23 * hour, "6d ago"],
    [-5 * minute, "just now"],
  ])("%d ms ago reads %s", (elapsed, label) => {
    expect(timeAgo(ago(elapsed), now)).toBe(label);
  });

  it("shows the locale's date from seven days on", () => {
    const at = now - 7 * day;
    expect(timeAgo(new Date(at).toISOString(), now)).toBe(new Date(at).toLocaleDateString());
  });

  it("reads an RFC 3339 time with a zone offset", () => {
    expect(timeAgo("2025-06-15T13:55:00+02:00", now)).toBe("5m ago");
  });

  it.each(["", "yesterday", "not a date"])("gives an empty label for %j", (text) => {
    expect(timeAgo(text, now)).toBe("");
  });
});

describe("shortenHome", () => {
  it.each([
    [["/Users/ann/Desktop", "/Users/ann/Documents"], "~/Desktop, ~/Documents"],
    [["/Users/ann"], "~"],
    [["/home/ann/Downloads"], "~/Downloads"],
    [["/Volumes/Backup"], "/Volumes/Backup"],
    [["/Users"], "/Users"],
    [["/srv/Users/ann"], "/srv/Users/ann"],
    [[], ""],
  ])("%j shows as %j", (roots, label) => {
    expect(shortenHome(roots)).toBe(label);
  });
});

describe("usedFraction", () => {
  it.each([
    [0, 0, 0],
    [-1, 5, 0],
    [100, 25, 0.75],
    [100, 100, 0],
  ])("total %d, free %d gives %d", (totalBytes, freeBytes, fraction) => {
    expect(usedFraction({ totalBytes, freeBytes })).toBeCloseTo(fraction);
  });
});

describe("short labels", () => {
  it("shortens a scan identifier to # and its last 8 characters", () => {
    expect(shortId("scan-1765800000123456789")).toBe("#23456789");
  });

  it("takes the first 12 characters of a checksum as fingerprint", () => {
    expect(fingerprint("9f86d081884c7d659a2feaa0c55ad015")).toBe("9f86d081884c");
  });

  it.each([
    [0, "sets"],
    [1, "set"],
    [2, "sets"],
  ])("a count of %d takes %s", (count, noun) => {
    expect(nounFor(count, "set")).toBe(noun);
  });
});
