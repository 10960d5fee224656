// Runs the Vitest suites, then prints one plain "N passed, N failed" line that a CI log can count.
// Exits with Vitest's status, so a failure anywhere fails the run.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const dir = mkdtempSync(join(tmpdir(), "kelva-vitest-"));
const report = join(dir, "report.json");
const run = spawnSync(
  "npx",
  ["vitest", "run", "--reporter=default", "--reporter=json", `--outputFile.json=${report}`],
  { stdio: "inherit" },
);

let status = run.status ?? 1;
try {
  const results = JSON.parse(readFileSync(report, "utf8"));
  // A file that failed to load has no test results of its own; count it as a failure too.
  const brokenFiles = results.testResults.filter(
    (file) => file.status === "failed" && file.assertionResults.length === 0,
  ).length;
  const failed = results.numFailedTests + brokenFiles;
  console.log(`${results.numPassedTests} passed, ${failed} failed`);
  if (failed > 0 && status === 0) status = 1;
} catch (error) {
  console.error(`the test report could not be read: ${error.message}`);
  if (status === 0) status = 1;
} finally {
  rmSync(dir, { recursive: true, force: true });
}
process.exit(status);
