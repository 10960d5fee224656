// Takes a screenshot of the current screen in the light and the dark appearance and checks each
// with axe-core. Pictures go to test-results/screens/NAME-light.png and NAME-dark.png.
import { join } from "node:path";
import AxeBuilder from "@axe-core/playwright";
import type { Result } from "axe-core";
import { expect, type Page, type TestInfo } from "@playwright/test";

const SCHEMES = ["light", "dark"] as const;

/** One line per grave violation: rule, impact and where, with the colours for contrast faults. */
function describe(violation: Result): string {
  const nodes = violation.nodes.map((node) => {
    const data = node.any[0]?.data as
      { fgColor?: string; bgColor?: string; contrastRatio?: number } | undefined;
    const colours =
      data?.contrastRatio !== undefined
        ? ` (${data.fgColor} on ${data.bgColor}: ${data.contrastRatio})`
        : "";
    return `${node.target.join(" ")}${colours}`;
  });
  return `${violation.impact} ${violation.id}: ${violation.help}\n  ${nodes.join("\n  ")}`;
}

export async function checkScreen(page: Page, testInfo: TestInfo, name: string): Promise<void> {
  for (const colorScheme of SCHEMES) {
    await page.emulateMedia({ colorScheme });
    const path = join(testInfo.project.outputDir, "screens", `${name}-${colorScheme}.png`);
    await page.screenshot({ path, animations: "disabled" });
    await testInfo.attach(`${name}-${colorScheme}`, { path, contentType: "image/png" });

    const { violations } = await new AxeBuilder({ page }).analyze();
    const grave = violations
      .filter((v) => v.impact === "serious" || v.impact === "critical")
      .map(describe);
    expect
      .soft(grave, `serious or critical axe violations on ${name} (${colorScheme})`)
      .toEqual([]);
  }
  await page.emulateMedia({ colorScheme: null });
}
