import { fireEvent, render, screen } from "@testing-library/svelte";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type FakeShell } from "../test/fakeShell";
import WelcomeGuide from "./WelcomeGuide.svelte";

let shell: FakeShell;
beforeEach(() => {
  shell = installFakeShell();
});

function show() {
  const onfinish = vi.fn();
  render(WelcomeGuide, { onfinish });
  return onfinish;
}

const button = (name: string) => screen.getByRole("button", { name });

describe("WelcomeGuide", () => {
  it("opens on the first page and skips from there", async () => {
    const onfinish = show();
    expect(screen.getByRole("heading", { level: 2 })).toHaveTextContent(
      "Find the copies.Keep the originals.",
    );
    expect(screen.queryByRole("button", { name: "Back" })).toBeNull();
    await fireEvent.click(button("Skip"));
    expect(onfinish).toHaveBeenCalledExactlyOnceWith(false);
  });

  it("walks forward and back, and ends with a quick scan", async () => {
    const onfinish = show();
    await fireEvent.click(button("Continue"));
    expect(screen.getByRole("heading", { name: "How it decides" })).toBeInTheDocument();
    expect(screen.getByText("report (1).pdf").tagName).toBe("CODE");
    await fireEvent.click(button("Back"));
    expect(screen.getByText("Recoverable")).toBeInTheDocument();
    await fireEvent.click(button("Continue"));
    await fireEvent.click(button("Continue"));
    expect(screen.getByRole("heading", { name: "Scanning and access" })).toBeInTheDocument();
    expect(screen.queryByText("Skip")).toBeNull();
    expect(screen.queryByRole("button", { name: "Continue" })).toBeNull();
    await fireEvent.click(button("Start a Quick scan"));
    expect(onfinish).toHaveBeenCalledExactlyOnceWith(true);
  });

  it("keeps an empty skip control on the last page that still closes without a scan", async () => {
    const onfinish = show();
    await fireEvent.click(button("Continue"));
    await fireEvent.click(button("Continue"));
    const empty = document.querySelector<HTMLButtonElement>("footer .skip")!;
    expect(empty.textContent).toBe("");
    await fireEvent.click(empty);
    expect(onfinish).toHaveBeenCalledExactlyOnceWith(false);
  });

  it("opens the Full Disk Access settings without leaving the page", async () => {
    const onfinish = show();
    await fireEvent.click(button("Continue"));
    await fireEvent.click(button("Continue"));
    await fireEvent.click(button("Open Full Disk Access settings"));
    expect(shell.links).toEqual([
      "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles",
    ]);
    expect(onfinish).not.toHaveBeenCalled();
    expect(screen.getByRole("heading", { name: "Scanning and access" })).toBeInTheDocument();
  });
});
