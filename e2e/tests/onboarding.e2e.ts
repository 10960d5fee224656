import { test, expect, ui } from "../support/fixtures";

test("the first start shows the guide; Skip closes it for good", async ({ page, open }) => {
  await open();
  const { guide, landing } = ui(page);
  await expect(guide).toBeVisible();
  await expect(guide.getByRole("heading")).toHaveText(/^Find the copies\.\s*Keep the originals\.$/);
  await expect(guide.getByRole("button", { name: "Continue" })).toBeVisible();

  await guide.getByRole("button", { name: "Skip" }).click();
  await expect(guide).toHaveCount(0);
  await expect(landing).toBeVisible();

  await page.reload();
  await expect(landing).toBeVisible();
  // The version arrives with the same answer that would open the guide.
  await expect(ui(page).sidebar.getByText(/^· v\S+$/)).toBeVisible();
  await expect(guide).toHaveCount(0);
});
