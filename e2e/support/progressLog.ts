// Records every state the progress screen shows, so a test can check what a scan displayed even
// when the scan ends before an assertion could look at the live page.
import type { Page } from "@playwright/test";

declare global {
  interface Window {
    __kelvaProgressLog?: string[];
  }
}

/** Must run before the page loads: from then on each change of the progress screen is logged. */
export async function logProgressScreen(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const log: string[] = [];
    window.__kelvaProgressLog = log;
    new MutationObserver(() => {
      const screen = document.querySelector('ol[aria-label="Stages"]')?.parentElement;
      if (!screen) return;
      const active = screen.querySelector('[aria-current="step"]')?.textContent?.trim() ?? "";
      const text = `${active} | ${(screen as HTMLElement).innerText.replace(/\s+/g, " ").trim()}`;
      if (log[log.length - 1] !== text) log.push(text);
    }).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
  });
}

/** The progress screen's states so far, each "ACTIVE STAGE | visible text". */
export async function progressLog(page: Page): Promise<string[]> {
  return page.evaluate(() => window.__kelvaProgressLog ?? []);
}
