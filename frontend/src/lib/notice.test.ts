import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CANCELLED_NOTICE, clearNoticeLater } from "./notice";

describe("clearNoticeLater", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function notice(text: string) {
    const state = { text };
    clearNoticeLater(
      CANCELLED_NOTICE,
      () => state.text,
      () => (state.text = ""),
    );
    return state;
  }

  it("clears the cancel notice after exactly 5 seconds", () => {
    const state = notice(CANCELLED_NOTICE);
    vi.advanceTimersByTime(4999);
    expect(state.text).toBe(CANCELLED_NOTICE);
    vi.advanceTimersByTime(1);
    expect(state.text).toBe("");
  });

  it("leaves a notice that replaced it in the meantime", () => {
    const state = notice(CANCELLED_NOTICE);
    state.text = "Moved 1 file to Trash — 1.00 KB freed. Recover them from Finder.";
    vi.advanceTimersByTime(5000);
    expect(state.text).toMatch(/^Moved 1 file/);
  });
});
