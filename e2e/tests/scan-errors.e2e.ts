import { mkdirSync, rmSync } from "node:fs";
import { join } from "node:path";
import { test, expect, ui } from "../support/fixtures";
import { markOnboarded } from "../support/kelva";

const escaped = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

test("a start that fails shows the service's error until dismissed; no quick folder, no quick scan", async ({
  page,
  home,
  open,
}) => {
  markOnboarded(home);
  const gone = join(home, "Gone");
  mkdirSync(gone);
  await open({ choose: gone });
  const view = ui(page);

  // This HOME has none of Desktop, Downloads and Documents.
  await expect(view.quickScan).toHaveText("Scan —");
  await expect(view.quickScan).toBeDisabled();
  for (const name of ["Desktop", "Downloads", "Documents"]) {
    const box = page.getByRole("checkbox", { name, exact: true });
    await expect(box).toBeDisabled();
    await expect(box).not.toBeChecked();
  }

  rmSync(gone, { recursive: true });
  await view.chooseFolder.click();
  await expect(view.messageText).toHaveText(
    new RegExp(`^cannot open ${escaped(gone)}: .*no such file or directory$`, "i"),
  );
  await expect(view.stages).toHaveCount(0);
  await expect(view.chooseFolder).toBeEnabled();

  await view.dismiss.click();
  await expect(view.message).toHaveCount(0);
  await expect(view.landing).toBeVisible();
});
