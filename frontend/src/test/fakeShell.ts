// A recording stand-in for window.kelvaShell in component tests: it answers bound methods with
// what a test sets, records every call in order, and lets the test emit scan events.

import type { KelvaShell } from "../lib/bridge";

type Answer = (...args: any[]) => unknown;

export interface Deferred<T> {
  promise: Promise<T>;
  resolve: (value: T) => void;
  reject: (reason: string) => void;
}

export function deferred<T = unknown>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (reason: string) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

export class FakeShell implements KelvaShell {
  readonly calls: { method: string; args: unknown[] }[] = [];
  readonly links: string[] = [];
  private readonly listeners = new Map<string, ((payload: unknown) => void)[]>();
  private readonly answers = new Map<string, Answer>([
    ["GetAppInfo", () => ({ version: "v1.0.4.261010", onboarded: true })],
    ["ListDisks", () => []],
    ["ListQuickFolders", () => []],
    ["ListScans", () => null],
  ]);

  /** Sets what a method answers; the function may return a value or a promise, or throw a text. */
  answer(method: string, fn: Answer): this {
    this.answers.set(method, fn);
    return this;
  }

  /** Makes a method fail with text. */
  fail(method: string, text: string): this {
    return this.answer(method, () => {
      throw text;
    });
  }

  /** The argument lists of every call to method, in order. */
  callsTo(method: string): unknown[][] {
    return this.calls.filter((c) => c.method === method).map((c) => c.args);
  }

  emit(name: string, payload: unknown): void {
    for (const listener of this.listeners.get(name) ?? []) listener(payload);
  }

  async callBound(method: string, args: unknown[]): Promise<unknown> {
    this.calls.push({ method, args });
    const answer = this.answers.get(method);
    return answer ? answer(...args) : null;
  }

  onEvent(name: string, callback: (payload: unknown) => void): void {
    this.listeners.set(name, [...(this.listeners.get(name) ?? []), callback]);
  }

  openSystemLink(url: string): void {
    this.links.push(url);
  }
}

/** Installs a fresh fake as window.kelvaShell and returns it. */
export function installFakeShell(): FakeShell {
  const shell = new FakeShell();
  window.kelvaShell = shell;
  return shell;
}
