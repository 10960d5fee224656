// The Playwright test with kelva's fixtures: a fresh temporary HOME for each test, and `open`,
// which starts kelva-web on that HOME and loads its page. Every kelva-web started is stopped when
// the test ends, and the test fails if it does not end cleanly.
import { createHash } from "node:crypto";
import { test as base, expect, type Page, type Locator } from "@playwright/test";
import { makeHome, removeHome, startKelva, type Kelva } from "./kelva";

export { expect };

export interface OpenOptions {
  choose?: string; // what the folder chooser answers
}

export const test = base.extend<{ home: string; open: (options?: OpenOptions) => Promise<Kelva> }>({
  home: async ({}, use) => {
    const home = makeHome();
    await use(home);
    removeHome(home);
  },
  open: async ({ home, page }, use) => {
    const started: Kelva[] = [];
    await use(async (options = {}) => {
      const kelva = await startKelva(home, options.choose);
      started.push(kelva);
      await page.goto(kelva.url);
      return kelva;
    });
    for (const kelva of started) await kelva.stop();
  },
});

/** The first 12 hex digits of the SHA-256 of data: how a group card names its set. */
export function fingerprint(data: Buffer): string {
  return createHash("sha256").update(data).digest("hex").slice(0, 12);
}

/** The parts of the page the tests look at, by role and accessible name. */
export function ui(page: Page) {
  const sidebar = page.getByRole("complementary", { name: "Recent scans" });
  return {
    guide: page.getByRole("dialog"),
    landing: page.getByRole("heading", { name: "Find the copies. Free up your Mac." }),
    quickScan: page.getByRole("button", { name: /^Scan / }),
    chooseFolder: page.getByRole("button", { name: "Choose a folder…" }),
    stages: page.getByRole("list", { name: "Stages" }),
    readingBar: page.getByRole("progressbar", { name: "Reading files" }),
    liveBanner: page.getByText(/^Scanning… /),
    message: page.getByRole("status"),
    messageText: page.getByRole("status").getByRole("paragraph"),
    dismiss: page.getByRole("button", { name: "Dismiss" }),
    sidebar,
    sidebarToggle: sidebar.getByRole("button", { name: /^(Collapse|Open) sidebar$/ }),
    historyEntries: sidebar.getByRole("listitem"),
    back: page.getByRole("button", { name: "Back to all scans" }),
    footer: page.getByRole("contentinfo"),
    moveToTrash: page.getByRole("button", { name: "Move to Trash" }),
    tickBoxes: page.getByRole("checkbox", { name: /^Move to Trash: / }),
    tickBox: (path: string) =>
      page.getByRole("checkbox", { name: `Move to Trash: ${path}`, exact: true }),
    group: (fp: string): Locator => page.getByRole("article", { name: `Duplicate set ${fp}` }),
  };
}

/** Every tick box on the results screen: its path and whether it is ticked, sorted by path. */
export async function tickStates(page: Page): Promise<{ path: string; ticked: boolean }[]> {
  const boxes = await ui(page).tickBoxes.all();
  const states = await Promise.all(
    boxes.map(async (box) => ({
      path: ((await box.getAttribute("aria-label")) ?? "").replace(/^Move to Trash: /, ""),
      ticked: await box.isChecked(),
    })),
  );
  return states.sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
}
