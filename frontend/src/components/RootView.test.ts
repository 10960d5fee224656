import { fireEvent, render, screen, waitFor, within } from "@testing-library/svelte";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { QUICK_FOLDERS_KEY } from "../lib/quickFolderTicks";
import type { ScanResult } from "../lib/records";
import { file, group, result } from "../test/fixtures";
import { deferred, installFakeShell, type FakeShell } from "../test/fakeShell";
import RootView from "./RootView.svelte";

const ALL_SKIPS = { skipHidden: true, skipDevFolders: true, skipSystem: true, skipCloudOnly: true };
const SCAN = "scan-1765800000000000001";

let shell: FakeShell;
beforeEach(() => {
  localStorage.clear();
  shell = installFakeShell().answer("ListQuickFolders", () =>
    ["Desktop", "Downloads", "Documents"].map((name) => ({
      name,
      path: `/Users/ann/${name}`,
      exists: true,
    })),
  );
});
afterEach(() => vi.useRealTimers());

const button = (name: string | RegExp) => screen.getByRole("button", { name });
/** The results footer, found through its button; null when it is not shown. */
const resultsFooter = () =>
  screen.queryByRole("button", { name: /^(Move to Trash|Moving…)$/ })?.closest("footer") ?? null;

const sample = (): ScanResult =>
  result(
    [
      group("aaaaaaaaaaaaaaaa1111", [
        file("/Users/ann/Desktop/photo.jpg", "keep", 2048, "Desktop"),
        file("/Users/ann/Desktop/photo copy.jpg", "delete", 2048, "Desktop"),
        file("/Users/ann/Desktop/photo link.jpg", "link", 2048, "Desktop"),
      ]),
      group(
        "bbbbbbbbbbbbbbbb2222",
        [
          file("/Users/ann/Downloads/a.pdf", "review", 512),
          file("/Users/ann/Desktop/a.pdf", "review", 512),
        ],
        true,
      ),
    ],
    { id: SCAN },
  );

/** Renders the page and starts a quick scan of every folder, answering with id. */
async function startScan(id = SCAN) {
  render(RootView);
  shell.answer("StartQuickScan", () => id);
  await fireEvent.click(await screen.findByRole("button", { name: "Scan 3 folders" }));
  await screen.findByText("Looking through files…");
}

async function showResult(scan: ScanResult = sample()) {
  await startScan(scan.id);
  shell.emit("scan:done", { id: scan.id, result: scan });
  await screen.findByRole("button", { name: "Back to all scans" });
}

describe("RootView start-up", () => {
  it("opens the guide on a first start and shows the version in the sidebar", async () => {
    shell.answer("GetAppInfo", () => ({ version: "v1.0.4.261010", onboarded: false }));
    render(RootView);
    expect(await screen.findByRole("dialog")).toBeInTheDocument();
    expect(screen.getByText("· v1.0.4.261010")).toBeInTheDocument();
  });

  it("opens no guide and shows no version when the app info cannot be had", async () => {
    shell.fail("GetAppInfo", "no shell");
    render(RootView);
    await waitFor(() => expect(shell.callsTo("ListScans")).toHaveLength(1));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.queryByText(/^· /)).toBeNull();
  });

  it("finishes the guide by recording it, then scanning all three folders whatever is ticked", async () => {
    localStorage.setItem(QUICK_FOLDERS_KEY, "[]");
    shell.answer("StartQuickScan", () => SCAN);
    render(RootView);
    await fireEvent.click(await screen.findByRole("button", { name: "How kelva works" }));
    await fireEvent.click(button("Continue"));
    await fireEvent.click(button("Continue"));
    await fireEvent.click(button("Start a Quick scan"));
    await screen.findByText("Looking through files…");
    expect(screen.queryByRole("dialog")).toBeNull();
    const order = shell.calls.map((c) => c.method).filter((m) => m !== "ListScans");
    expect(order.indexOf("FinishOnboarding")).toBeLessThan(order.indexOf("StartQuickScan"));
    expect(shell.callsTo("StartQuickScan")).toEqual([
      [["Desktop", "Downloads", "Documents"], ALL_SKIPS],
    ]);
  });

  it("closes the guide and starts nothing when it ends with a scan while one runs", async () => {
    await startScan();
    await fireEvent.click(button("Continue in background"));
    await fireEvent.click(button("How kelva works"));
    await fireEvent.click(button("Continue"));
    await fireEvent.click(button("Continue"));
    await fireEvent.click(button("Start a Quick scan"));
    await waitFor(() => expect(shell.callsTo("FinishOnboarding")).toHaveLength(1));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(shell.callsTo("StartQuickScan")).toHaveLength(1);
  });
});

describe("RootView scans", () => {
  it("shows the result of a scan that ends before its start call returns", async () => {
    const start = deferred<string>();
    shell.answer("StartQuickScan", () => start.promise);
    render(RootView);
    await fireEvent.click(await screen.findByRole("button", { name: "Scan 3 folders" }));
    shell.emit("scan:progress", { id: SCAN, phase: "hashing", done: 5, total: 9, name: "x" });
    shell.emit("scan:done", { id: SCAN, result: sample() });
    start.resolve(SCAN);
    expect(await screen.findByText("photo copy.jpg")).toBeInTheDocument();
  });

  it("follows only its own scan's progress", async () => {
    await startScan();
    shell.emit("scan:progress", {
      id: "scan-other",
      phase: "hashing",
      done: 1,
      total: 2,
      name: "",
    });
    await Promise.resolve();
    expect(screen.getByText("Looking through files…")).toBeInTheDocument();
    shell.emit("scan:progress", { id: SCAN, phase: "hashing", done: 311, total: 840, name: "" });
    expect(await screen.findByText("Reading 840 files — 37%")).toBeInTheDocument();
  });

  it("cancels on the service's word, then drops the notice after 5 seconds", async () => {
    await startScan();
    await fireEvent.click(button("Cancel"));
    expect(shell.callsTo("CancelScan")).toEqual([[SCAN]]);
    expect(screen.getByText("Looking through files…")).toBeInTheDocument();

    vi.useFakeTimers();
    const historyLoads = shell.callsTo("ListScans").length;
    shell.emit("scan:cancelled", { id: SCAN });
    await vi.advanceTimersByTimeAsync(0);
    expect(screen.getByRole("status")).toHaveTextContent("Scan cancelled.");
    expect(shell.callsTo("ListScans")).toHaveLength(historyLoads + 1);
    await vi.advanceTimersByTimeAsync(4990);
    expect(screen.getByRole("status")).toHaveTextContent("Scan cancelled.");
    await vi.advanceTimersByTimeAsync(10);
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("shows a failed cancel's text once back on the landing screen", async () => {
    await startScan();
    shell.fail("CancelScan", "no running scan with that id");
    await fireEvent.click(button("Cancel"));
    await fireEvent.click(button("Continue in background"));
    expect(await screen.findByRole("status")).toHaveTextContent("no running scan with that id");
  });

  it("shows a failed start in the banner until dismissed, and clears it at the next start", async () => {
    render(RootView);
    shell.fail("StartQuickScan", "a scan is already running");
    await fireEvent.click(await screen.findByRole("button", { name: "Scan 3 folders" }));
    const banner = await screen.findByRole("status");
    expect(banner).toHaveTextContent("a scan is already running");
    expect(banner).toHaveClass("error");
    await fireEvent.click(within(banner).getByRole("button", { name: "Dismiss" }));
    expect(screen.queryByRole("status")).toBeNull();

    await fireEvent.click(button("Scan 3 folders"));
    await screen.findByRole("status");
    shell.answer("StartQuickScan", () => SCAN);
    await fireEvent.click(button("Scan 3 folders"));
    await fireEvent.click(await screen.findByRole("button", { name: "Continue in background" }));
    expect(screen.queryByText("a scan is already running")).toBeNull();
  });

  it("returns to the landing screen with the message of a followed scan that failed", async () => {
    await startScan();
    const historyLoads = shell.callsTo("ListScans").length;
    shell.emit("scan:failed", { id: SCAN, message: "/Users/ann: permission denied" });
    expect(await screen.findByRole("status")).toHaveTextContent("/Users/ann: permission denied");
    expect(await screen.findByRole("button", { name: "Scan 3 folders" })).toBeEnabled();
    expect(shell.callsTo("ListScans")).toHaveLength(historyLoads);
  });

  it("keeps the landing screen when a background scan finishes, and reloads the lists", async () => {
    await startScan();
    await fireEvent.click(button("Continue in background"));
    expect(await screen.findByText("Scanning… 0 files found so far")).toBeInTheDocument();
    expect(button("Scan 3 folders")).toBeDisabled();
    const disksLoads = shell.callsTo("ListDisks").length;
    const historyLoads = shell.callsTo("ListScans").length;
    shell.emit("scan:done", { id: SCAN, result: sample() });
    await waitFor(() => expect(button("Scan 3 folders")).toBeEnabled());
    expect(screen.queryByText(/^Scanning…/)).toBeNull();
    expect(screen.queryByText("photo copy.jpg")).toBeNull();
    expect(shell.callsTo("ListDisks")).toHaveLength(disksLoads + 1);
    expect(shell.callsTo("ListScans")).toHaveLength(historyLoads + 1);
  });

  it("follows a background scan again with View", async () => {
    await startScan();
    await fireEvent.click(button("Continue in background"));
    shell.emit("scan:progress", { id: SCAN, phase: "scanning", done: 1234, total: 0, name: "a" });
    expect(await screen.findByText("Scanning… 1234 files found so far")).toBeInTheDocument();
    await fireEvent.click(button("View"));
    expect(screen.getByText(`${(1234).toLocaleString()} files found so far`)).toBeInTheDocument();
    shell.emit("scan:done", { id: SCAN, result: sample() });
    expect(await screen.findByText("photo copy.jpg")).toBeInTheDocument();
  });
});

describe("RootView results", () => {
  const tick = (path: string) =>
    screen.getByRole("checkbox", { name: `Move to Trash: ${path}` }) as HTMLInputElement;

  it("ticks exactly the copies, adds them up and warns when a set would lose every file", async () => {
    await showResult();
    expect(tick("/Users/ann/Desktop/photo copy.jpg")).toBeChecked();
    expect(tick("/Users/ann/Desktop/photo.jpg")).not.toBeChecked();
    expect(tick("/Users/ann/Desktop/a.pdf")).not.toBeChecked();
    expect(screen.queryByRole("checkbox", { name: /photo link/ })).toBeNull();
    const footer = resultsFooter()!;
    expect(footer).toHaveTextContent("1 selected");
    expect(footer).toHaveTextContent("2.00 KB");
    expect(screen.queryByText("removing every copy")).toBeNull();

    await fireEvent.click(tick("/Users/ann/Desktop/photo.jpg"));
    expect(screen.getByText("removing every copy")).toBeInTheDocument();
    expect(footer).toHaveTextContent("2 selected");
    expect(footer).toHaveTextContent("4.00 KB");
    await fireEvent.click(tick("/Users/ann/Desktop/photo copy.jpg"));
    expect(screen.queryByText("removing every copy")).toBeNull();
  });

  it("shows the counters, the skip chips and the review explanation", async () => {
    await showResult({ ...sample(), foldersSkipped: 1, smallFilesSkipped: 40 });
    expect(screen.getByText("520").parentElement).toHaveTextContent("520 scanned");
    expect(screen.getByText("2").parentElement).toHaveTextContent("2 duplicate sets");
    expect(screen.getByText("1 folder skipped")).toHaveAttribute(
      "title",
      "Folders left out by your skip choices",
    );
    expect(screen.getByText("40 small skipped")).toBeInTheDocument();
    expect(screen.getByText("Needs your decision")).toBeInTheDocument();
    expect(screen.getByText(/nothing in their names says which is the copy/)).toBeInTheDocument();
    expect(screen.getByText("aaaaaaaaaaaa")).toHaveAttribute("title", "aaaaaaaaaaaaaaaa1111");
  });

  it("disables Move to Trash while nothing is ticked", async () => {
    await showResult();
    await fireEvent.click(tick("/Users/ann/Desktop/photo copy.jpg"));
    const footer = resultsFooter()!;
    expect(footer.querySelector(".tally")!.textContent!.trim()).toBe("0 selected");
    expect(button("Move to Trash")).toBeDisabled();
  });

  it("moves the ticked files, then scans the same folders again and tells what happened", async () => {
    await showResult();
    const move = deferred();
    shell.answer("MoveToTrash", () => move.promise);
    shell.answer("StartQuickScan", () => "scan-2");
    await fireEvent.click(tick("/Users/ann/Desktop/a.pdf"));
    await fireEvent.click(button("Move to Trash"));
    expect(button("Moving…")).toBeDisabled();
    expect(shell.callsTo("MoveToTrash")).toEqual([
      [["/Users/ann/Desktop/photo copy.jpg", "/Users/ann/Desktop/a.pdf"]],
    ]);
    move.resolve({
      trashed: 1,
      freed: 2048,
      failed: ["/Users/ann/Desktop/a.pdf: permission denied"],
    });
    await screen.findByText("Looking through files…");
    expect(shell.callsTo("StartQuickScan")[1]).toEqual([["Desktop", "Downloads"], ALL_SKIPS]);

    const after = result([group("cccc", [file("/x/1", "keep"), file("/x/1 copy", "delete")])], {
      id: "scan-2",
    });
    shell.emit("scan:done", { id: "scan-2", result: after });
    await waitFor(() => expect(tick("/x/1 copy")).toBeChecked());
    const footer = resultsFooter()!;
    expect(within(footer).getByRole("status")).toHaveTextContent(
      "Moved 1 file to Trash — 2.00 KB freed. Recover them from Finder.",
    );
    expect(within(footer).getByRole("alert")).toHaveTextContent(
      "/Users/ann/Desktop/a.pdf: permission denied",
    );
    expect(tick("/x/1 copy")).toBeChecked();
  });

  it("keeps the result and its ticks when Move to Trash fails as a whole", async () => {
    await showResult();
    shell.fail("MoveToTrash", "no result to move from");
    await fireEvent.click(button("Move to Trash"));
    expect(await screen.findByRole("alert")).toHaveTextContent("no result to move from");
    expect(tick("/Users/ann/Desktop/photo copy.jpg")).toBeChecked();
    expect(button("Move to Trash")).toBeEnabled();
    expect(shell.callsTo("StartQuickScan")).toHaveLength(1);
  });

  it("says Nothing was moved. and rescans a deep scan's first root", async () => {
    await showResult({ ...sample(), mode: "deep", roots: ["/Volumes/Backup"] });
    shell.answer("MoveToTrash", () => ({ trashed: 0, freed: 0, failed: null }));
    shell.answer("StartDeepScan", () => "scan-2");
    await fireEvent.click(button("Move to Trash"));
    await waitFor(() =>
      expect(shell.callsTo("StartDeepScan")).toEqual([["/Volumes/Backup", ALL_SKIPS]]),
    );
    await fireEvent.click(button("Continue in background"));
    expect(await screen.findByRole("status")).toHaveTextContent("Nothing was moved.");
  });

  it("shows an empty result with its roots and no footer", async () => {
    await showResult(result([], { id: SCAN }));
    expect(screen.getByText("No duplicates here.")).toBeInTheDocument();
    expect(
      screen.getByText("Every file in ~/Desktop, ~/Downloads has unique contents."),
    ).toBeInTheDocument();
    expect(resultsFooter()).toBeNull();
  });

  it("offers no footer for a result of links only", async () => {
    await showResult(
      result([group("dddd", [file("/a/one.bin", "link"), file("/a/two.bin", "link")])], {
        id: SCAN,
      }),
    );
    expect(screen.getByText("one.bin")).toBeInTheDocument();
    expect(resultsFooter()).toBeNull();
  });

  it("announces the sets left out and counts only the sets shown", async () => {
    await showResult({ ...sample(), groupsShown: 2, groupsTotal: 730 });
    expect(screen.getByText("Showing the 2 largest of 730 duplicate sets.")).toBeInTheDocument();
    expect(screen.getByText("2").parentElement).toHaveTextContent("2 duplicate sets");
  });

  it("reveals a file when its name is pressed", async () => {
    await showResult();
    await fireEvent.click(screen.getByText("photo copy.jpg"));
    expect(shell.callsTo("RevealInFinder")).toEqual([["/Users/ann/Desktop/photo copy.jpg"]]);
  });

  it("goes back to all scans, dropping the result and the messages", async () => {
    await showResult();
    shell.fail("MoveToTrash", "no result to move from");
    await fireEvent.click(button("Move to Trash"));
    await screen.findByRole("alert");
    await fireEvent.click(button("Back to all scans"));
    expect(await screen.findByRole("button", { name: "Scan 3 folders" })).toBeEnabled();
    expect(screen.queryByRole("status")).toBeNull();
    expect(screen.queryByText("photo copy.jpg")).toBeNull();
  });
});
