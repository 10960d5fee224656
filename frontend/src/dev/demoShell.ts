// A stand-in shell for working on the page in the Vite dev server without the application behind
// it. It answers the twelve methods with made-up data and plays a scan as timed events. Imported
// only under import.meta.env.DEV, so it never reaches a production build.

import type { KelvaShell } from "../lib/bridge";
import type { FileRow, GroupRow, ScanRecord, ScanResult } from "../lib/records";

const HOME = "/Users/demo";
const listeners = new Map<string, ((payload: unknown) => void)[]>();
const history: ScanRecord[] = [];
const trashed = new Set<string>();
let running: { id: string; timer: number } | null = null;
let onboarded = false;

function emit(name: string, payload: unknown) {
  for (const listener of listeners.get(name) ?? []) listener(payload);
}

function human(n: number): string {
  if (n < 1024) return `${n} B`;
  const units = "KMGT";
  let value = n;
  let unit = -1;
  while (value >= 1024 && unit < 3) {
    value /= 1024;
    unit++;
  }
  return `${value.toFixed(2)} ${units[unit]}B`;
}

function row(path: string, action: FileRow["action"], size: number, root: string): FileRow {
  const name = path.slice(path.lastIndexOf("/") + 1);
  const rootName = root.slice(root.lastIndexOf("/") + 1);
  const relative = path.slice(root.length + 1, path.length - name.length - 1);
  const reasons: Record<string, string> = {
    keep: "original",
    delete: "named as a copy",
    review: "nothing marks either file as the copy",
    link: "hard link — removing it frees nothing",
  };
  return {
    path,
    name,
    dir: relative ? `${rootName}/${relative}` : rootName,
    size,
    humanSize: human(size),
    action,
    reason: reasons[action],
    ext: name.includes(".") ? name.slice(name.lastIndexOf(".") + 1).toLowerCase() : "",
  };
}

function makeResult(id: string, mode: string, roots: string[]): ScanResult {
  const root = roots[0];
  const groups: GroupRow[] = [];
  for (let i = 0; i < 24; i++) {
    const size = 5_000_000 - i * 180_000;
    const base = `${root}/Projects ${i % 4}/report-${i}`;
    const files =
      i % 5 === 3
        ? [
            row(`${base}.pdf`, "review", size, root),
            row(`${root}/Old/report-${i}.pdf`, "review", size, root),
          ]
        : [
            row(`${base}.pdf`, "keep", size, root),
            row(`${base} (1).pdf`, "delete", size, root),
            ...(i % 4 === 0 ? [row(`${base} copy.pdf`, "delete", size, root)] : []),
            ...(i % 6 === 1 ? [row(`${base}-link.pdf`, "link", size, root)] : []),
          ];
    const live = files.filter((f) => !trashed.has(f.path));
    if (live.length < 2) continue;
    const copies = live.filter((f) => f.action === "delete").length;
    groups.push({
      id: groups.length + 1,
      checksum: (i * 2654435761).toString(16).padStart(8, "0").repeat(8).slice(0, 64),
      size,
      humanSize: human(size),
      reclaimable: size * Math.max(copies, i % 5 === 3 ? 1 : 0),
      needsReview: i % 5 === 3,
      files: live,
    });
  }
  const reclaimable = groups.reduce((sum, g) => sum + g.reclaimable, 0);
  return {
    id,
    mode,
    roots,
    groups,
    groupsShown: groups.length,
    groupsTotal: groups.length,
    filesScanned: 1234,
    filesHashed: 96,
    bytesHashed: 480_000_000,
    symlinksSkipped: 3,
    emptyFilesSkipped: 7,
    smallFilesSkipped: 410,
    foldersSkipped: 12,
    hiddenFilesSkipped: 55,
    cloudFilesSkipped: 0,
    deleteCount: groups.flatMap((g) => g.files).filter((f) => f.action === "delete").length,
    reviewCount: groups.filter((g) => g.needsReview).length,
    reclaimable,
    humanReclaimable: human(reclaimable),
    warnings: null,
  };
}

function startScan(mode: string, roots: string[]): string {
  if (running) throw "a scan is already running";
  const id = `scan-${Date.now()}000000`;
  let tick = 0;
  const timer = window.setInterval(() => {
    tick++;
    if (tick <= 15) {
      emit("scan:progress", {
        id,
        phase: "scanning",
        done: tick * 83,
        total: 0,
        name: `file-${tick}.jpg`,
      });
    } else if (tick <= 40) {
      const done = (tick - 15) * 4;
      emit("scan:progress", {
        id,
        phase: "hashing",
        done,
        total: 100,
        name: `${roots[0]}/Projects/a very long folder name/report-${done}.pdf`,
      });
    } else {
      window.clearInterval(timer);
      running = null;
      const result = makeResult(id, mode, roots);
      history.unshift({
        id,
        mode,
        roots,
        shortLabel: roots.map((r) => r.slice(r.lastIndexOf("/") + 1)).join(", "),
        startedAt: new Date().toISOString(),
        filesScanned: result.filesScanned,
        duplicateGroups: result.groupsTotal,
        reclaimable: result.reclaimable,
        humanReclaimable: result.humanReclaimable,
        trashedFiles: 0,
        trashedBytes: 0,
        humanTrashed: "",
      });
      emit("scan:done", { id, result });
    }
  }, 120);
  running = { id, timer };
  return id;
}

const methods: Record<string, (...args: never[]) => unknown> = {
  GetAppInfo: () => ({ version: "v1.0.4.261010-dev", onboarded }),
  FinishOnboarding: () => {
    onboarded = true;
  },
  ListDisks: () => [
    {
      path: "/",
      name: "Macintosh HD",
      internal: true,
      totalBytes: 494e9,
      freeBytes: 120e9,
      humanTotal: "460.08 GB",
      humanFree: "111.76 GB",
    },
    {
      path: "/Volumes/Backup",
      name: "Backup",
      internal: false,
      totalBytes: 2e12,
      freeBytes: 1.5e12,
      humanTotal: "1.82 TB",
      humanFree: "1.36 TB",
    },
  ],
  ListQuickFolders: () =>
    ["Desktop", "Downloads", "Documents"].map((name) => ({
      name,
      path: `${HOME}/${name}`,
      exists: name !== "Downloads",
    })),
  ChooseDirectory: () => `${HOME}/Pictures`,
  StartQuickScan: (names: string[]) =>
    startScan(
      "quick",
      names.map((n) => `${HOME}/${n}`),
    ),
  StartDeepScan: (path: string) => startScan("deep", [path]),
  CancelScan: (id: string) => {
    if (!running || running.id !== id) throw "no running scan with that id";
    window.clearInterval(running.timer);
    running = null;
    setTimeout(() => emit("scan:cancelled", { id }), 200);
  },
  MoveToTrash: (paths: string[]) => {
    for (const path of paths) trashed.add(path);
    return { trashed: paths.length, freed: paths.length * 4_000_000, failed: null };
  },
  RevealInFinder: () => undefined,
  ListScans: () => (history.length ? history : null),
  ShowAbout: () => undefined,
};

export function installDemoShell(): void {
  const shell: KelvaShell = {
    async callBound(method, args) {
      await new Promise((resolve) => setTimeout(resolve, 150));
      const handler = methods[method];
      if (!handler) throw `unknown method ${method}`;
      return handler(...(args as never[]));
    },
    onEvent(name, callback) {
      listeners.set(name, [...(listeners.get(name) ?? []), callback]);
    },
    openSystemLink(url) {
      console.info("open", url);
    },
  };
  window.kelvaShell = shell;
}
