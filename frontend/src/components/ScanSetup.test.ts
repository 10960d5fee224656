import { fireEvent, render, screen, waitFor } from "@testing-library/svelte";
import { get } from "svelte/store";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { QUICK_FOLDERS_KEY } from "../lib/quickFolderTicks";
import type { QuickFolder } from "../lib/records";
import { SCAN_OPTIONS_KEY, scanOptions } from "../lib/scanOptions";
import { disk } from "../test/fixtures";
import { deferred, installFakeShell, type FakeShell } from "../test/fakeShell";
import ScanSetup from "./ScanSetup.svelte";

let shell: FakeShell;
beforeEach(() => {
  localStorage.clear();
  scanOptions.set({
    skipHidden: true,
    skipDevFolders: true,
    skipSystem: true,
    skipCloudOnly: true,
  });
  shell = installFakeShell();
});

const folders = (...existing: string[]): QuickFolder[] =>
  ["Desktop", "Downloads", "Documents"].map((name) => ({
    name,
    path: `/Users/ann/${name}`,
    exists: existing.includes(name),
  }));

function show(scanning = false) {
  const onquickscan = vi.fn();
  const ondeepscan = vi.fn();
  const view = render(ScanSetup, { scanning, onquickscan, ondeepscan });
  return { ...view, onquickscan, ondeepscan };
}

const quickButton = () => screen.getByRole("button", { name: /^Scan / });

describe("ScanSetup quick scan", () => {
  it("ticks every existing folder when nothing is stored and sends them in list order", async () => {
    shell.answer("ListQuickFolders", () => folders("Desktop", "Documents"));
    const { onquickscan } = show();
    await waitFor(() => expect(quickButton()).toHaveTextContent("Scan 2 folders"));
    expect(screen.getByRole("checkbox", { name: "Desktop" })).toBeChecked();
    const downloads = screen.getByRole("checkbox", { name: "Downloads" });
    expect(downloads).toBeDisabled();
    expect(downloads).not.toBeChecked();
    await fireEvent.click(quickButton());
    expect(onquickscan).toHaveBeenCalledExactlyOnceWith(["Desktop", "Documents"]);
  });

  it("stores every tick and untick as the whole list", async () => {
    shell.answer("ListQuickFolders", () => folders("Desktop", "Downloads", "Documents"));
    show();
    await waitFor(() => expect(quickButton()).toHaveTextContent("Scan 3 folders"));
    await fireEvent.click(screen.getByRole("checkbox", { name: "Downloads" }));
    expect(JSON.parse(localStorage.getItem(QUICK_FOLDERS_KEY)!)).toEqual(["Desktop", "Documents"]);
    await fireEvent.click(screen.getByRole("checkbox", { name: "Desktop" }));
    await fireEvent.click(screen.getByRole("checkbox", { name: "Documents" }));
    expect(localStorage.getItem(QUICK_FOLDERS_KEY)).toBe("[]");
    expect(quickButton()).toHaveTextContent("Scan —");
    expect(quickButton()).toBeDisabled();
  });

  it.each([
    ["[]", "Scan —"],
    ['["Downloads"]', "Scan —"],
    ['["Documents", "Downloads"]', "Scan Documents"],
  ])("reads stored ticks %s back as %j", async (stored, label) => {
    localStorage.setItem(QUICK_FOLDERS_KEY, stored);
    shell.answer("ListQuickFolders", () => folders("Desktop", "Documents"));
    show();
    await waitFor(() => expect(screen.getAllByRole("checkbox").length).toBeGreaterThan(4));
    expect(quickButton()).toHaveTextContent(label);
  });

  it("ticks a stored folder again once it exists again", async () => {
    localStorage.setItem(QUICK_FOLDERS_KEY, '["Downloads"]');
    shell.answer("ListQuickFolders", () => folders("Desktop"));
    const { component } = show();
    await waitFor(() => expect(quickButton()).toHaveTextContent("Scan —"));
    shell.answer("ListQuickFolders", () => folders("Desktop", "Downloads"));
    await component.refresh();
    expect(quickButton()).toHaveTextContent("Scan Downloads");
  });

  it("disables every box and the button when no folder exists", async () => {
    shell.answer("ListQuickFolders", () => folders());
    show();
    await waitFor(() => expect(screen.getByRole("checkbox", { name: "Desktop" })).toBeDisabled());
    expect(screen.getByRole("checkbox", { name: "Documents" })).toBeDisabled();
    expect(quickButton()).toHaveTextContent("Scan —");
    expect(quickButton()).toBeDisabled();
  });
});

describe("ScanSetup disks", () => {
  it("picks the first internal disk and sends the picked disk's path", async () => {
    shell.answer("ListDisks", () => [
      disk("/Volumes/USB", false, "USB"),
      disk("/", true, "Macintosh HD"),
    ]);
    const { ondeepscan } = show();
    const internal = await screen.findByRole("radio", { name: /Macintosh HD/ });
    expect(internal).toBeChecked();
    expect(internal.closest("label")).toHaveTextContent("This Mac");
    expect(internal.closest("label")).toHaveTextContent("250 B free of 1000 B");
    expect(screen.getByRole("radio", { name: /USB/ }).closest("label")).toHaveTextContent(
      "External",
    );
    await fireEvent.click(screen.getByRole("radio", { name: /USB/ }));
    await fireEvent.click(screen.getByRole("button", { name: "Deep scan" }));
    expect(ondeepscan).toHaveBeenCalledExactlyOnceWith("/Volumes/USB");
  });

  it("moves the pick to the first internal disk when the picked one is gone", async () => {
    shell.answer("ListDisks", () => [disk("/", true, "HD"), disk("/Volumes/USB", false, "USB")]);
    const { component } = show();
    await fireEvent.click(await screen.findByRole("radio", { name: /USB/ }));
    shell.answer("ListDisks", () => [disk("/", true, "HD")]);
    await component.refresh();
    expect(screen.getByRole("radio", { name: /HD/ })).toBeChecked();
  });

  it("says No disks found. only after the first load, and cannot deep scan", async () => {
    const disks = deferred();
    shell.answer("ListDisks", () => disks.promise);
    show();
    expect(screen.queryByText("No disks found.")).toBeNull();
    disks.resolve([]);
    expect(await screen.findByText("No disks found.")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Deep scan" })).toBeDisabled();
  });

  it("shows a failed disk list's text and does not ask for the quick folders", async () => {
    shell.fail("ListDisks", "/Volumes: permission denied");
    show();
    expect(await screen.findByText("/Volumes: permission denied")).toBeInTheDocument();
    expect(shell.callsTo("ListQuickFolders")).toEqual([]);
  });
});

describe("ScanSetup folder choice", () => {
  it("scans the chosen folder, ignores a closed dialog and shows a failure", async () => {
    const { ondeepscan } = show();
    const choose = screen.getByRole("button", { name: "Choose a folder…" });

    shell.answer("ChooseDirectory", () => "");
    await fireEvent.click(choose);
    await waitFor(() => expect(shell.callsTo("ChooseDirectory")).toHaveLength(1));
    expect(ondeepscan).not.toHaveBeenCalled();
    expect(screen.queryByRole("alert")).toBeNull();

    shell.fail("ChooseDirectory", "the folder dialog could not open");
    await fireEvent.click(choose);
    expect(await screen.findByRole("alert")).toHaveTextContent("the folder dialog could not open");

    shell.answer("ChooseDirectory", () => "/Users/ann/Pictures");
    await fireEvent.click(choose);
    await waitFor(() => expect(ondeepscan).toHaveBeenCalledExactlyOnceWith("/Users/ann/Pictures"));
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("ScanSetup skip options", () => {
  it("shows the stored options and stores each change at once", async () => {
    scanOptions.set({
      skipHidden: false,
      skipDevFolders: true,
      skipSystem: true,
      skipCloudOnly: true,
    });
    show();
    const hidden = screen.getByRole("checkbox", { name: /Hidden files and folders/ });
    expect(hidden).not.toBeChecked();
    await fireEvent.click(screen.getByRole("checkbox", { name: /Developer folders/ }));
    expect(get(scanOptions)).toEqual({
      skipHidden: false,
      skipDevFolders: false,
      skipSystem: true,
      skipCloudOnly: true,
    });
    expect(JSON.parse(localStorage.getItem(SCAN_OPTIONS_KEY)!).skipDevFolders).toBe(false);
  });
});

describe("ScanSetup while a scan runs", () => {
  it("disables every action and the skip boxes and says why", async () => {
    shell.answer("ListQuickFolders", () => folders("Desktop"));
    shell.answer("ListDisks", () => [disk("/", true, "HD")]);
    show(true);
    await screen.findByRole("radio", { name: /HD/ });
    await waitFor(() => expect(quickButton()).toHaveTextContent("Scan Desktop"));
    expect(quickButton()).toBeDisabled();
    expect(screen.getByRole("button", { name: "Deep scan" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Choose a folder…" })).toBeDisabled();
    expect(screen.getByRole("checkbox", { name: /Hidden files/ })).toBeDisabled();
    expect(screen.getByText("A scan is already running — see above.")).toBeInTheDocument();
    const groups = [
      "Quick scan",
      "Deep scan",
      "Choose a folder",
      "Network scan",
      "Skip while scanning",
    ];
    for (const name of groups) {
      expect(screen.getByRole("group", { name: new RegExp(`^${name}`) })).toHaveAttribute(
        "aria-disabled",
        "true",
      );
    }
  });

  it("leaves the cards and the skip box active when no scan runs", async () => {
    shell.answer("ListQuickFolders", () => folders("Desktop"));
    show(false);
    await waitFor(() => expect(quickButton()).toHaveTextContent("Scan Desktop"));
    for (const name of ["Quick scan", "Deep scan", "Choose a folder", "Skip while scanning"]) {
      expect(screen.getByRole("group", { name })).not.toHaveAttribute("aria-disabled");
    }
  });
});
