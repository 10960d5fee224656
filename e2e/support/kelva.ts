// Starts build/kelva-web with a temporary HOME for one test and stops it afterwards, and prepares
// the files a test scans.
import { spawn, type ChildProcess } from "node:child_process";
import {
  closeSync,
  ftruncateSync,
  mkdtempSync,
  mkdirSync,
  openSync,
  readdirSync,
  readFileSync,
  rmSync,
  writeFileSync,
  writeSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { createInterface } from "node:readline";

const repo = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
export const kelvaWeb = process.env.KELVA_WEB ?? join(repo, "build", "kelva-web");

export interface Kelva {
  url: string; // the page's address with its token
  home: string; // the temporary HOME
  /** Ends the process with SIGTERM; rejects unless it exits with status 0 within 5 s. */
  stop(): Promise<void>;
}

// Starts kelva-web with HOME=home (and --choose choose when given); resolves once it prints its URL.
export async function startKelva(home: string, choose?: string): Promise<Kelva> {
  const args = choose === undefined ? [] : ["--choose", choose];
  const child: ChildProcess = spawn(kelvaWeb, args, {
    env: { PATH: process.env.PATH ?? "/usr/bin:/bin", HOME: home },
    stdio: ["ignore", "pipe", "inherit"],
  });
  const exited = new Promise<number | null>((resolve) => {
    child.once("exit", (code) => resolve(code));
    child.once("error", () => resolve(null));
  });
  let timer: NodeJS.Timeout | undefined;
  const url = await new Promise<string>((resolve, reject) => {
    const lines = createInterface({ input: child.stdout! });
    lines.once("line", (line) => resolve(line.trim()));
    void exited.then((code) => reject(new Error(`kelva-web exited with status ${code}`)));
    timer = setTimeout(() => reject(new Error("kelva-web printed no URL within 10 s")), 10_000);
  }).finally(() => clearTimeout(timer));
  return {
    url,
    home,
    stop: async () => {
      if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
      const deadline = new Promise<"timeout">(
        (r) => (timer = setTimeout(() => r("timeout"), 5_000)),
      );
      const outcome = await Promise.race([exited, deadline]).finally(() => clearTimeout(timer));
      if (outcome === "timeout") {
        child.kill("SIGKILL");
        throw new Error("kelva-web did not end within 5 s of SIGTERM");
      }
      if (outcome !== 0) throw new Error(`kelva-web ended with status ${outcome} after SIGTERM`);
    },
  };
}

// A fresh HOME; removed by the caller with removeHome.
export function makeHome(): string {
  return mkdtempSync(join(tmpdir(), "kelva-e2e-"));
}

export function removeHome(home: string): void {
  rmSync(home, { recursive: true, force: true });
}

// Content of size bytes (at least 64 KiB, so kelva reads it) that differs for each seed.
export function content(seed: string, size = 70_000): Buffer {
  const b = Buffer.alloc(size);
  for (let i = 0; i < size; i++) b[i] = (seed.charCodeAt(i % seed.length) * 31 + i * 7) & 0xff;
  b.write(seed, 0);
  return b;
}

export function writeFile(home: string, relPath: string, data: Buffer): string {
  const path = join(home, relPath);
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, data);
  return path;
}

// The quick folders with real duplicates:
// - Downloads/report.pdf kept, Downloads/report (1).pdf a copy (ticked);
// - Desktop/photo.jpg kept, Documents/photo copy.jpg a copy (ticked);
// - Desktop/notes.txt and Documents/notes.txt: nothing tells them apart (review, unticked).
export function seedQuickFolders(home: string): void {
  writeFile(home, "Downloads/report.pdf", content("report"));
  writeFile(home, "Downloads/report (1).pdf", content("report"));
  writeFile(home, "Desktop/photo.jpg", content("photo", 90_000));
  writeFile(home, "Documents/photo copy.jpg", content("photo", 90_000));
  writeFile(home, "Desktop/notes.txt", content("notes", 80_000));
  writeFile(home, "Documents/notes.txt", content("notes", 80_000));
}

/** What seedQuickFolders writes, by role, as paths under home. */
export function seeded(home: string) {
  return {
    report: join(home, "Downloads/report.pdf"),
    reportCopy: join(home, "Downloads/report (1).pdf"),
    photo: join(home, "Desktop/photo.jpg"),
    photoCopy: join(home, "Documents/photo copy.jpg"),
    notesDesktop: join(home, "Desktop/notes.txt"),
    notesDocuments: join(home, "Documents/notes.txt"),
  };
}

// Records that the welcome guide was finished, so the landing screen shows at once.
export function markOnboarded(home: string): void {
  writeFile(home, ".config/kelva/settings.json", Buffer.from('{\n  "onboarded": true\n}'));
}

// Fills dir with count sparse files of size bytes each, all of one size so that every one of them
// is read, and each with its own first bytes so that none is a duplicate. Reading them takes real
// time while they take almost no disk space.
export function sparseFiles(dir: string, count: number, size: number): void {
  mkdirSync(dir, { recursive: true });
  for (let i = 0; i < count; i++) {
    const fd = openSync(join(dir, `part-${String(i).padStart(5, "0")}.bin`), "w");
    try {
      writeSync(fd, Buffer.from(`part ${i}\n`), 0, undefined, 0);
      ftruncateSync(fd, size);
    } finally {
      closeSync(fd);
    }
  }
}

export interface TrashedItem {
  name: string; // the name under Trash/files
  originalPath: string; // Path= of its .trashinfo, decoded
  deletionDate: string; // DeletionDate= of its .trashinfo
}

// The freedesktop.org Trash of home: one entry per .trashinfo file, sorted by name.
export function trashedItems(home: string): TrashedItem[] {
  const trash = join(home, ".local/share/Trash");
  let infos: string[];
  try {
    infos = readdirSync(join(trash, "info")).filter((n) => n.endsWith(".trashinfo"));
  } catch {
    return [];
  }
  return infos.sort().map((info) => {
    const text = readFileSync(join(trash, "info", info), "utf8");
    const field = (key: string) => text.match(new RegExp(`^${key}=(.*)$`, "m"))?.[1] ?? "";
    return {
      name: info.slice(0, -".trashinfo".length),
      originalPath: decodeURIComponent(field("Path")),
      deletionDate: field("DeletionDate"),
    };
  });
}

export function trashedFile(home: string, name: string): Buffer {
  return readFileSync(join(home, ".local/share/Trash/files", name));
}

// A folder (by default $HOME/Archive) that takes a scan far longer than any test waits: SLOW_FILES
// sparse files of 16 MiB that share their size (320 GiB to hash, almost none of it on disk; two
// cores hash a few GB/s, so the scan lasts minutes). The files stay small because all 32 hashing
// workers start at once and the first completion, which shows the reading stage, waits for them.
export const SLOW_FILES = 20000;

export function seedSlowFolder(home: string, relPath = "Archive"): string {
  const folder = join(home, relPath);
  sparseFiles(folder, SLOW_FILES, 16 << 20);
  return folder;
}
