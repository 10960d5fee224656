import { test, expect, ui } from "../support/fixtures";
import { markOnboarded } from "../support/kelva";

test("the sidebar stays closed across reloads until it is opened again", async ({
  page,
  home,
  open,
}) => {
  markOnboarded(home);
  await open();
  const { sidebar, sidebarToggle: toggle } = ui(page);
  const heading = sidebar.getByRole("heading", { name: "Recent scans" });
  const expectOpen = async (open: boolean) => {
    await expect(toggle).toHaveAccessibleName(open ? "Collapse sidebar" : "Open sidebar");
    await expect(toggle).toHaveAttribute("aria-expanded", String(open));
    await expect(heading).toHaveCount(open ? 1 : 0);
    await expect(sidebar.getByRole("button", { name: "How kelva works" })).toHaveCount(
      open ? 1 : 0,
    );
  };
  await expectOpen(true);

  await toggle.click();
  await expectOpen(false);
  await page.reload();
  await expectOpen(false);

  await toggle.click();
  await expectOpen(true);
  await expect(sidebar.getByText("No scans yet.")).toBeVisible();
  await page.reload();
  await expectOpen(true);
});
