import { render, screen } from "@testing-library/svelte";
import { describe, expect, it } from "vitest";
import { emptyProgress } from "../lib/progress";
import type { ScanProgress } from "../lib/records";
import ProgressScreen from "./ProgressScreen.svelte";

function show(progress: ScanProgress) {
  render(ProgressScreen, { progress, oncontinue: () => {}, oncancel: () => {} });
}

const activeStage = () => document.querySelector('[aria-current="step"]')!.textContent!.trim();
const doneStages = () =>
  [...document.querySelectorAll(".stage.done")].map((e) => e.textContent!.trim());

describe("ProgressScreen", () => {
  it("starts on finding files with a sliding bar and starting…", () => {
    show(emptyProgress("scan-1765800000123456789"));
    expect(activeStage()).toBe("Finding files");
    expect(screen.getByText("Looking through files…")).toBeInTheDocument();
    expect(document.querySelector(".sliding")).not.toBeNull();
    expect(screen.getByText("starting…")).toBeInTheDocument();
    expect(screen.getByText("#23456789")).toHaveAttribute("title", "scan-1765800000123456789");
  });

  it("counts found files with the locale's digit grouping", () => {
    show({ ...emptyProgress("scan-1"), phase: "scanning", done: 1234 });
    expect(screen.getByText(`${(1234).toLocaleString()} files found so far`)).toBeInTheDocument();
  });

  it("reads with an empty bar and sizing files… before the count is known", () => {
    show({ ...emptyProgress("scan-1"), phase: "hashing" });
    expect(activeStage()).toBe("Reading files");
    expect(doneStages()).toEqual(["Finding files"]);
    expect(screen.getByText("Reading … files")).toBeInTheDocument();
    expect(screen.getByRole("progressbar").firstElementChild).toHaveStyle({ width: "0%" });
    expect(screen.getByText("sizing files…")).toBeInTheDocument();
  });

  it("announces reading progress and shows the file being read", () => {
    show({ id: "scan-1", phase: "hashing", done: 311, total: 840, name: "holiday.mov" });
    const bar = screen.getByRole("progressbar");
    expect(bar).toHaveAttribute("aria-valuenow", "311");
    expect(bar).toHaveAttribute("aria-valuemin", "0");
    expect(bar).toHaveAttribute("aria-valuemax", "840");
    expect(screen.getByText("Reading 840 files — 37%")).toBeInTheDocument();
    expect(screen.getByText("holiday.mov").closest("p")).toHaveAttribute("title", "holiday.mov");
  });

  it("reaches Comparing with a full bar once every file is read", () => {
    show({ id: "scan-1", phase: "hashing", done: 840, total: 840, name: "last.bin" });
    expect(activeStage()).toBe("Comparing");
    expect(doneStages()).toEqual(["Finding files", "Reading files"]);
    expect(screen.getByRole("progressbar").firstElementChild).toHaveStyle({ width: "100%" });
  });
});
