// Adds up the suites' machine-readable results and prints the closing summary line.
// Usage: node summarize-tests.mjs RESULTS_DIR [FAILED_STEP ...]
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";

const [resultsDir, ...failedSteps] = process.argv.slice(2);

function vitestCounts(file) {
  if (!existsSync(file)) return null;
  const report = JSON.parse(readFileSync(file, "utf8"));
  return { passed: report.numPassedTests ?? 0, failed: (report.numFailedTests ?? 0), skipped: report.numPendingTests ?? 0 };
}

function junitCounts(file) {
  if (!existsSync(file)) return null;
  const xml = readFileSync(file, "utf8");
  const suite = xml.match(/<testsuite\b[^>]*>/);
  if (!suite) return null;
  const attribute = (name) => Number((suite[0].match(new RegExp(`\\b${name}="(\\d+)"`)) ?? [])[1] ?? 0);
  const total = attribute("tests");
  const failed = attribute("failures") + attribute("errors");
  const skipped = attribute("skipped");
  return { passed: total - failed - skipped, failed, skipped };
}

const suites = [
  ["core (GoogleTest)", junitCounts(join(resultsDir, "ctest.xml"))],
  ["UI (Vitest)", vitestCounts(join(resultsDir, "vitest-ui.json"))],
  ["end-to-end", vitestCounts(join(resultsDir, "vitest-e2e.json"))],
];

let passed = 0;
let failed = 0;
let skipped = 0;
for (const [name, counts] of suites) {
  if (counts === null) {
    console.log(`${name}: no results`);
    continue;
  }
  console.log(`${name}: ${counts.passed} passed, ${counts.failed} failed`);
  passed += counts.passed;
  failed += counts.failed;
  skipped += counts.skipped;
}
for (const step of failedSteps) console.log(`failed step: ${step}`);
console.log(skipped > 0 ? `${passed} passed, ${failed} failed, ${skipped} skipped` : `${passed} passed, ${failed} failed`);
process.exit(failed > 0 || failedSteps.length > 0 ? 1 : 0);
