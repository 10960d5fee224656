import { readFileSync } from "node:fs";
import { defineConfig } from "@playwright/test";

// Debian's Chromium, never a downloaded browser, at the window's default size; the networking
// switches keep it from calling out of this machine. bench/page_metrics.cjs starts it the same way.
const chromium = JSON.parse(
  readFileSync(new URL("./chromium.json", import.meta.url), "utf8"),
);

export default defineConfig({
  testDir: "./tests",
  testMatch: "**/*.e2e.ts",
  workers: 1,
  timeout: 60_000,
  expect: { timeout: 15_000 },
  reporter: [["list"]],
  outputDir: "test-results",
  use: {
    viewport: chromium.viewport,
    launchOptions: {
      executablePath: chromium.executablePath,
      args: chromium.args,
    },
    screenshot: "only-on-failure",
  },
});
