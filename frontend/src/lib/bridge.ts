// The page's one channel to the application: the twelve bound methods, the scan events and the
// system link opener, all through window.kelvaShell, which the shell installs before this script
// runs. Every call resolves with the method's JSON result or rejects with the error's text as a
// plain string, exactly as the page shows it.

import type {
  AppInfo,
  DiskInfo,
  QuickFolder,
  ScanEvents,
  ScanOptions,
  ScanRecord,
  TrashResult,
} from "./records";

/** What the shell provides to the page. */
export interface KelvaShell {
  callBound(method: string, args: unknown[]): Promise<unknown>;
  onEvent(name: string, callback: (payload: unknown) => void): void;
  openSystemLink(url: string): void;
}

declare global {
  interface Window {
    kelvaShell?: KelvaShell;
  }
}

const NO_SHELL = "the application bridge is not available";

/** The text of a rejection: a string as it is, an Error's message, anything else as text. */
export function failureText(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}

async function call<T>(method: string, ...args: unknown[]): Promise<T> {
  const shell = window.kelvaShell;
  if (!shell) throw NO_SHELL;
  try {
    return (await shell.callBound(method, args)) as T;
  } catch (reason) {
    throw failureText(reason);
  }
}

export const GetAppInfo = () => call<AppInfo>("GetAppInfo");
export const FinishOnboarding = () => call<void>("FinishOnboarding");
export const ListDisks = () => call<DiskInfo[] | null>("ListDisks");
export const ListQuickFolders = () => call<QuickFolder[] | null>("ListQuickFolders");
export const ChooseDirectory = () => call<string>("ChooseDirectory");
export const StartQuickScan = (names: string[], options: ScanOptions) =>
  call<string>("StartQuickScan", names, options);
export const StartDeepScan = (path: string, options: ScanOptions) =>
  call<string>("StartDeepScan", path, options);
export const CancelScan = (id: string) => call<void>("CancelScan", id);
export const MoveToTrash = (paths: string[]) => call<TrashResult>("MoveToTrash", paths);
export const RevealInFinder = (path: string) => call<void>("RevealInFinder", path);
export const ListScans = () => call<ScanRecord[] | null>("ListScans");
export const ShowAbout = () => call<void>("ShowAbout");

/** Subscribes for the life of the page to every later event of that name. */
export function onScanEvent<K extends keyof ScanEvents>(
  name: K,
  callback: (payload: ScanEvents[K]) => void,
): void {
  window.kelvaShell?.onEvent(name, (payload) => callback(payload as ScanEvents[K]));
}

/** Asks the system to open a link; nothing comes back and failures are not reported. */
export function openSystemLink(url: string): void {
  window.kelvaShell?.openSystemLink(url);
}
