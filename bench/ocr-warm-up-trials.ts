// How big a warm-up the page needs: in one app, trials with cold engines of their own (each
// compiles its own core) warmed by samples of a given number of lines and width (0 lines: no warm-up), then the first and
// second job on the 1920 × 1080 fixture, beside native `tesseract` (same model, one thread).
// Run: QUILLFRAME_BUILD_DIR=build/core npx vite-node bench/ocr-warm-up-trials.ts
import { launchApp } from "../e2e/support/app";
import { startDesktop } from "../e2e/support/desktop";
import type { WarmUpTrial } from "./harness/ocrWarmUpTrial";
import { OCR_BENCH_PHRASES, prepareOcrBench } from "./support/ocrBenchFixture";
import { callHarness, loadHarness, waitForMainView } from "./support/pageHarness";

/** Trials as lines:readings:width, comma-separated. */
const TRIALS: readonly (readonly [number, number, number])[] = (process.env.BENCH_TRIALS ?? "0:0:480,4:6:480,12:6:480,0:0:480")
  .split(",")
  .map((trial) => trial.split(":").map(Number) as [number, number, number]);

// Four of the phrases: the trials were measured on this text.
const { fixture, nativeMs } = await prepareOcrBench("bench-ocr-trials", OCR_BENCH_PHRASES.slice(0, 4));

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
