// How big a warm-up the page needs: in one app, trials with cold engines of their own (each
// compiles its own core) warmed by samples of a given number of lines and width (0 lines: no warm-up), then the first and
// second job on the 1920 × 1080 fixture, beside native `tesseract` (same model, one thread).
// Run: QUILLFRAME_BUILD_DIR=build/core npx vite-node bench/ocr-warm-up-trials.ts
import { execFile } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { gunzipSync } from "node:zlib";
import { launchApp } from "../e2e/support/app";
import { startDesktop } from "../e2e/support/desktop";
import { renderTextFixture } from "../e2e/support/ocrFixtures";
import { repoRoot, testOutput } from "../e2e/support/paths";
import type { WarmUpTrial } from "./harness/ocrWarmUpTrial";
import { callHarness, loadHarness, waitForMainView } from "./support/pageHarness";

const run = promisify(execFile);
/** Trials as lines:readings:width, comma-separated. */
const TRIALS: readonly (readonly [number, number, number])[] = (process.env.BENCH_TRIALS ?? "0:0:480,4:6:480,12:6:480,0:0:480")
  .split(",")
  .map((trial) => trial.split(":").map(Number) as [number, number, number]);

const PHRASES = [
  "Settings General Capture Output Privacy Shortcuts About",
  "Save screenshots to the Pictures folder and keep a history of 50 entries",
  "Upload destination: image host, SFTP server or S3 bucket (eu-west-1)",
  "Copy the public link after upload and clear it after 60 seconds",
];
const dir = join(testOutput, "bench-ocr-trials");
mkdirSync(dir, { recursive: true });
const lines = Array.from({ length: 26 }, (_, index) => PHRASES[index % PHRASES.length] ?? "");
const fixture = await renderTextFixture(dir, "screen-1920", { width: 1920, height: 1080, lines, pointSize: 16, margin: 30 });
const tessdata = join(dir, "tessdata");
mkdirSync(tessdata, { recursive: true });
writeFileSync(join(tessdata, "Latin.traineddata"), gunzipSync(readFileSync(join(repoRoot, "build/ocr-model/Latin.traineddata.gz"))));

async function nativeMs(): Promise<number> {
  const started = performance.now();
  await run("tesseract", [join(dir, "screen-1920.png"), "-", "--tessdata-dir", tessdata, "-l", "Latin", "--oem", "1"], { env: { ...process.env, OMP_THREAD_LIMIT: "1" } });
  return performance.now() - started;
}

const desktop = await startDesktop();
try {
  const app = await launchApp(desktop, { name: "ocr-warm-up-trials" });
  try {
    await waitForMainView(app);
    await loadHarness(app, "bench/harness/ocrWarmUpTrial.ts");
    const dataUrl = `data:image/png;base64,${fixture.png.toString("base64")}`;
    for (const [sampleLines, readings, width] of TRIALS) {
      const native = await nativeMs();
      const result = await callHarness<WarmUpTrial>(app, "quillframeOcrWarmUpTrial.trial", dataUrl, sampleLines, readings, width);
      console.log(
        `sample ${sampleLines} lines × ${width} px, ≤ ${readings} readings: warm-up ${result.warmUpMs.toFixed(0)} ms (readings ${result.readingsMs.map((ms) => ms.toFixed(0)).join(", ")}); ` +
          `first job ${result.firstMs.toFixed(0)} ms (${(result.firstMs / native).toFixed(2)} × native ${native.toFixed(0)} ms), second ${result.secondMs.toFixed(0)} ms (${(result.secondMs / native).toFixed(2)} ×)`,
      );
    }
  } finally {
    await app.stop();
  }
} finally {
  await desktop.stop();
}
