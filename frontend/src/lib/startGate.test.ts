import { describe, expect, it } from "vitest";
import { StartGate } from "./startGate";

describe("StartGate", () => {
  it("runs end events at once while no start is outstanding", () => {
    const gate = new StartGate();
    const ran: string[] = [];
    gate.admit("scan-1", null, () => ran.push("done"));
    expect(ran).toEqual(["done"]);
  });

  it("holds end events during a start and replays them in arrival order", () => {
    const gate = new StartGate();
    const ran: string[] = [];
    gate.begin();
    gate.admit("scan-2", null, () => ran.push("cancelled"));
    gate.admit("scan-2", null, () => ran.push("done"));
    expect(ran).toEqual([]);
    gate.release();
    expect(ran).toEqual(["cancelled", "done"]);
    expect(gate.starting).toBe(false);
    expect(gate.heldEvents).toEqual([]);
  });

  it("lets the running scan's own events through during a start", () => {
    const gate = new StartGate();
    const ran: string[] = [];
    gate.begin();
    gate.admit("scan-1", "scan-1", () => ran.push("scan-1"));
    expect(ran).toEqual(["scan-1"]);
  });

  it("drops what it held when the start fails", () => {
    const gate = new StartGate();
    const ran: string[] = [];
    gate.begin();
    gate.admit("scan-3", null, () => ran.push("late"));
    gate.abandon();
    expect(gate.starting).toBe(false);
    gate.release();
    expect(ran).toEqual([]);
  });

  it("replays an event that a held handler causes only after the ones before it", () => {
    const gate = new StartGate();
    const ran: string[] = [];
    gate.begin();
    gate.admit("a", null, () => {
      ran.push("first");
      gate.admit("b", null, () => ran.push("nested"));
    });
    gate.admit("a", null, () => ran.push("second"));
    gate.release();
    expect(ran).toEqual(["first", "nested", "second"]);
  });
});
