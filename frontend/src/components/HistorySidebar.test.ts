import { fireEvent, render, screen, waitFor, within } from "@testing-library/svelte";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { SIDEBAR_OPEN_KEY } from "../lib/sidebarFlag";
import { record } from "../test/fixtures";
import { deferred, installFakeShell, type FakeShell } from "../test/fakeShell";
import HistorySidebar from "./HistorySidebar.svelte";

let shell: FakeShell;
beforeEach(() => {
  localStorage.clear();
  shell = installFakeShell();
});

function show(version = "") {
  const onguide = vi.fn();
  const onabout = vi.fn();
  const view = render(HistorySidebar, { version, onguide, onabout });
  return { ...view, onguide, onabout };
}

describe("HistorySidebar", () => {
  it("shows Loading… until the first load, then No scans yet. for no history", async () => {
    const list = deferred();
    shell.answer("ListScans", () => list.promise);
    show();
    expect(screen.getByText("Loading…")).toBeInTheDocument();
    list.resolve(null);
    expect(await screen.findByText("No scans yet.")).toBeInTheDocument();
  });

  it("describes each scan, newest first as sent", async () => {
    shell.answer("ListScans", () => [
      record("scan-1765800000000000002", {
        mode: "deep",
        shortLabel: "Backup",
        roots: ["/Volumes/Backup", "/Volumes/Other"],
        duplicateGroups: 1,
        trashedFiles: 3,
        humanTrashed: "1.20 MB",
        startedAt: "garbage",
      }),
      record("scan-1765800000000000001", { filesScanned: 520, duplicateGroups: 12 }),
    ]);
    show();
    const entries = await screen.findAllByRole("listitem");
    expect(entries).toHaveLength(2);
    const [deep, quick] = entries;
    expect(deep).toHaveTextContent("Deep");
    expect(deep).toHaveTextContent("1 set");
    expect(deep).toHaveTextContent("1.20 MB freed · 3 deleted");
    expect(within(deep).getByText("Backup")).toHaveAttribute(
      "title",
      "/Volumes/Backup, /Volumes/Other",
    );
    expect(deep.querySelector(".when")!.textContent).toBe("");
    expect(within(deep).getByText("#00000002")).toHaveAttribute(
      "title",
      "scan-1765800000000000002",
    );
    expect(quick).toHaveTextContent("Quick");
    expect(quick).toHaveTextContent("just now");
    expect(quick).toHaveTextContent("520 scanned · 12 sets");
    expect(quick).toHaveTextContent("1.20 MB reclaimable");
  });

  it("shows a failed load's text in place of the list, and the list again after a good reload", async () => {
    shell.fail("ListScans", "history.json: unexpected end of JSON input");
    const { component } = show();
    expect(await screen.findByText("history.json: unexpected end of JSON input")).toBeVisible();
    shell.answer("ListScans", () => [record("scan-1")]);
    await component.refresh();
    expect(screen.queryByText(/unexpected end/)).toBeNull();
    expect(screen.getAllByRole("listitem")).toHaveLength(1);
  });

  it("opens closed when stored so, loads anyway and stores each toggle", async () => {
    localStorage.setItem(SIDEBAR_OPEN_KEY, "0");
    shell.answer("ListScans", () => [record("scan-1")]);
    show("v1.0.4.261010");
    const toggle = screen.getByRole("button", { name: "Open sidebar" });
    expect(toggle).toHaveAttribute("aria-expanded", "false");
    expect(screen.queryByText("Recent scans")).toBeNull();
    expect(screen.queryByText("About")).toBeNull();
    await waitFor(() => expect(shell.callsTo("ListScans")).toHaveLength(1));

    await fireEvent.click(toggle);
    expect(screen.getAllByRole("listitem")).toHaveLength(1);
    expect(localStorage.getItem(SIDEBAR_OPEN_KEY)).toBe("1");
    await fireEvent.click(screen.getByRole("button", { name: "Collapse sidebar" }));
    expect(localStorage.getItem(SIDEBAR_OPEN_KEY)).toBe("0");
  });

  it("offers the guide and About, with the version once known", async () => {
    const { onguide, onabout, rerender } = show();
    expect(screen.queryByText(/·/)).toBeNull();
    await rerender({ version: "v1.0.4.261010" });
    expect(screen.getByText("· v1.0.4.261010")).toBeInTheDocument();
    await fireEvent.click(screen.getByRole("button", { name: "How kelva works" }));
    await fireEvent.click(screen.getByRole("button", { name: "About" }));
    expect(onguide).toHaveBeenCalledOnce();
    expect(onabout).toHaveBeenCalledOnce();
  });
});
