import { existsSync } from "node:fs";
import { join } from "node:path";
import { test, expect, ui, fingerprint, tickStates } from "../support/fixtures";
import {
  content,
  markOnboarded,
  seedQuickFolders,
  seeded,
  sparseFiles,
  trashedFile,
  trashedItems,
} from "../support/kelva";
import { logProgressScreen, progressLog } from "../support/progressLog";

// The copies of seedQuickFolders: 70,000 + 90,000 bytes.
const COPIES_SIZE = "156.25 KB";

test.beforeEach(({ home }) => {
  seedQuickFolders(home);
  markOnboarded(home);
});

test("a quick scan shows its progress, then the results with exactly the copies ticked", async ({
  page,
  home,
  open,
}) => {
  // Files of one size but different contents: all are read, none is a duplicate, and reading
  // them keeps the scan going long enough to report progress while hashing.
  const padding = 120;
  sparseFiles(join(home, "Documents/padding"), padding, 8 << 20);
  await logProgressScreen(page);
  await open();
  const view = ui(page);
  await expect(view.quickScan).toHaveText("Scan 3 folders");
  await view.quickScan.click();

  await expect(view.back).toBeVisible({ timeout: 60_000 });
  const log = await progressLog(page);
  expect(log[0]).toMatch(/^Finding files \| RUN\s*#\d{8}\b.*Looking through files… starting…/);
  const reading = log.filter((l) => / Reading (\d+|…) files/.test(l));
  expect(reading.length).toBeGreaterThan(0);
  const total = padding + 6;
  for (const line of reading) expect(line).toMatch(new RegExp(`Reading ${total} files — \\d+%`));
  const percents = reading.map((l) => Number(l.match(/— (\d+)%/)![1]));
  expect(percents).toEqual([...percents].sort((a, b) => a - b));
  expect(reading[reading.length - 1]).toMatch(/^Comparing \| .*— 100%/);

  const files = seeded(home);
  await expect(page.getByText(/^3 duplicate sets$/)).toBeVisible();
  expect(await tickStates(page)).toEqual(
    [
      { path: files.reportCopy, ticked: true },
      { path: files.report, ticked: false },
      { path: files.photo, ticked: false },
      { path: files.notesDesktop, ticked: false },
      { path: files.photoCopy, ticked: true },
      { path: files.notesDocuments, ticked: false },
    ].sort((a, b) => (a.path < b.path ? -1 : 1)),
  );
  await expect(view.footer).toContainText("2 selected");
  await expect(view.footer).toContainText(COPIES_SIZE);
  const notes = view.group(fingerprint(content("notes", 80_000)));
  await expect(notes).toContainText("Needs your decision");

  const report = view.group(fingerprint(content("report")));
  const photo = view.group(fingerprint(content("photo", 90_000)));
  await expect(report.getByText("removing every copy")).toHaveCount(0);
  await view.tickBox(files.report).check();
  await expect(report.getByText("removing every copy")).toBeVisible();
  await expect(photo.getByText("removing every copy")).toHaveCount(0);
  await expect(view.footer).toContainText("3 selected");
  await view.tickBox(files.reportCopy).uncheck();
  await expect(report.getByText("removing every copy")).toHaveCount(0);
});

test("Move to Trash moves the ticked files into the Trash, re-scans and updates the history", async ({
  page,
  home,
  open,
}) => {
  await open();
  const view = ui(page);
  await view.quickScan.click();
  await expect(view.footer).toContainText("2 selected");

  await view.moveToTrash.click();
  await expect(view.footer.getByRole("status")).toHaveText(
    `Moved 2 files to Trash — ${COPIES_SIZE} freed. Recover them from Finder.`,
  );
  // The re-scan shows what is left: the two notes, which nobody has decided about.
  await expect(page.getByText(/^1 duplicate set$/)).toBeVisible();
  const files = seeded(home);
  expect(await tickStates(page)).toEqual([
    { path: files.notesDesktop, ticked: false },
    { path: files.notesDocuments, ticked: false },
  ]);
  await expect(view.moveToTrash).toBeDisabled();

  const trashed = trashedItems(home);
  expect(trashed.map(({ name, originalPath }) => ({ name, originalPath }))).toEqual([
    { name: "photo copy.jpg", originalPath: files.photoCopy },
    { name: "report (1).pdf", originalPath: files.reportCopy },
  ]);
  for (const item of trashed) expect(item.deletionDate).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$/);
  expect(trashedFile(home, "report (1).pdf").equals(content("report"))).toBe(true);
  expect(trashedFile(home, "photo copy.jpg").equals(content("photo", 90_000))).toBe(true);
  expect([files.reportCopy, files.photoCopy].filter(existsSync)).toEqual([]);
  expect(
    [files.report, files.photo, files.notesDesktop, files.notesDocuments].every(existsSync),
  ).toBe(true);

  await view.back.click();
  await expect(view.landing).toBeVisible();
  await expect(view.historyEntries).toHaveCount(2);
  const [rescan, first] = [view.historyEntries.nth(0), view.historyEntries.nth(1)];
  await expect(rescan).toContainText("4 scanned · 1 set");
  await expect(first).toContainText("6 scanned · 3 sets");
  await expect(first).toContainText(`${COPIES_SIZE} freed · 2 deleted`);
  await expect(first).not.toContainText("reclaimable");

  // The history lives with the service: a fresh page reads the same.
  await page.reload();
  await expect(view.historyEntries.nth(1)).toContainText(`${COPIES_SIZE} freed · 2 deleted`);
});
