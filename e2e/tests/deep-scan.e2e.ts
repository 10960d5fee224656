import { test, expect, ui } from "../support/fixtures";
import { markOnboarded, seedSlowFolder, SLOW_FILES } from "../support/kelva";

test.beforeEach(({ home }) => markOnboarded(home));

test("cancelling a deep scan of a chosen folder shows “Scan cancelled.” for 5 seconds", async ({
  page,
  home,
  open,
}) => {
  await open({ choose: seedSlowFolder(home) });
  const view = ui(page);
  await view.chooseFolder.click();
  await expect(view.readingBar).toHaveAttribute("aria-valuemax", String(SLOW_FILES));
  await expect(page.getByText(new RegExp(`^Reading ${SLOW_FILES} files — \\d+%$`))).toBeVisible();

  await page.getByRole("button", { name: "Cancel" }).click();
  await expect(view.landing).toBeVisible();
  await expect(view.messageText).toHaveText("Scan cancelled.");
  const shownAt = Date.now();
  await expect(view.message).toHaveCount(0, { timeout: 10_000 });
  const shownFor = Date.now() - shownAt;
  expect(shownFor).toBeGreaterThan(4_000);
  expect(shownFor).toBeLessThan(7_000);
  // A cancelled scan leaves no history entry and no running scan behind.
  await expect(view.sidebar.getByText("No scans yet.")).toBeVisible();
  await expect(view.chooseFolder).toBeEnabled();
});

test("a deep scan continued in the background shows the live banner, whose View returns to it", async ({
  page,
  home,
  open,
}) => {
  await open({ choose: seedSlowFolder(home) });
  const view = ui(page);
  await view.chooseFolder.click();
  await expect(view.stages).toBeVisible();
  const runPill = page.getByTitle(/^scan-\d+$/);
  const id = (await runPill.getAttribute("title"))!;
  await expect(runPill).toHaveText(`#${id.slice(-8)}`);

  await page.getByRole("button", { name: "Continue in background" }).click();
  await expect(view.landing).toBeVisible();
  await expect(view.liveBanner).toHaveText(
    new RegExp(`^Scanning… reading \\d+/${SLOW_FILES}( \\(\\d+%\\))?$`),
  );
  await expect(runPill).toHaveAttribute("title", id);
  await expect(page.getByText("A scan is already running — see above.")).toBeVisible();
  await expect(view.chooseFolder).toBeDisabled();

  await page.getByRole("button", { name: "View" }).click();
  await expect(view.stages).toBeVisible();
  await expect(view.readingBar).toHaveAttribute("aria-valuemax", String(SLOW_FILES));
  await expect(runPill).toHaveAttribute("title", id);

  // Cancelled from the banner, a background scan just ends: the banner goes, no notice comes.
  await page.getByRole("button", { name: "Continue in background" }).click();
  await page.getByRole("button", { name: "Cancel" }).click();
  await expect(view.liveBanner).toHaveCount(0);
  await expect(view.message).toHaveCount(0);
  await expect(view.chooseFolder).toBeEnabled();
  await expect(view.sidebar.getByText("No scans yet.")).toBeVisible();
});
