import { join } from "node:path";
import { test, expect, ui } from "../support/fixtures";
import { seedQuickFolders, seedSlowFolder, seeded } from "../support/kelva";
import { checkScreen } from "../support/screens";

// Walks through every screen; on each, takes pictures in light and dark and runs axe-core, which
// must find nothing serious or critical.
test("every screen, light and dark: screenshots and no serious accessibility faults", async ({
  page,
  home,
  open,
}, testInfo) => {
  test.setTimeout(240_000);
  seedQuickFolders(home);
  await open({ choose: join(home, "Gone") });
  const view = ui(page);
  const shot = (name: string) => checkScreen(page, testInfo, name);

  await expect(view.guide).toBeVisible();
  await shot("guide-1-welcome");
  await view.guide.getByRole("button", { name: "Continue" }).click();
  await expect(view.guide.getByRole("heading", { name: "How it decides" })).toBeVisible();
  await shot("guide-2-how-it-decides");
  await view.guide.getByRole("button", { name: "Continue" }).click();
  await expect(view.guide.getByRole("heading", { name: "Scanning and access" })).toBeVisible();
  await shot("guide-3-access");

  await view.guide.getByRole("button", { name: "Start a Quick scan" }).click();
  await expect(view.back).toBeVisible();
  await view.tickBox(seeded(home).report).check();
  await expect(page.getByText("removing every copy")).toBeVisible();
  await shot("results");

  // The re-scan after the move meets a slow folder, so its progress stays on screen.
  seedSlowFolder(home, "Documents/Archive");
  await view.moveToTrash.click();
  await expect(view.readingBar).toBeVisible();
  await shot("progress");

  await page.getByRole("button", { name: "Continue in background" }).click();
  await expect(view.liveBanner).toBeVisible();
  await expect(view.messageText).toHaveText(/^Moved 3 files to Trash — /);
  await shot("landing-live-banner");

  await page.getByRole("button", { name: "Cancel" }).click();
  await expect(view.liveBanner).toHaveCount(0);
  await expect(view.messageText).toHaveText(/^Moved 3 files to Trash — /);
  await shot("landing-notice");

  await view.dismiss.click();
  await expect(view.historyEntries).toHaveCount(1);
  await shot("landing");

  await view.chooseFolder.click();
  await expect(view.messageText).toHaveText(/^cannot open /);
  await shot("landing-error");
  await view.dismiss.click();

  await page.getByRole("checkbox", { name: "Downloads", exact: true }).uncheck();
  await page.getByRole("checkbox", { name: "Documents", exact: true }).uncheck();
  await view.quickScan.click();
  await expect(page.getByText("No duplicates here.")).toBeVisible();
  await shot("results-empty");

  await view.back.click();
  await view.sidebarToggle.click();
  await expect(view.sidebarToggle).toHaveAccessibleName("Open sidebar");
  await shot("landing-sidebar-closed");
});
