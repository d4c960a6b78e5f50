// Recognition of a 1920 × 1080 screenshot of known text in the app's web view (tesseract.js in
// its worker, from the embedded assets: worker creation, model load and recognition) beside
// native `tesseract` with the same model and one thread, in the same run. Also compares the
// full Latin model with the dictionary-free one the app ships, natively, on the same text.
// Then where the web view's time goes: the wasm features it has, and for jobs with the page's
// shared compiled core and with a core compiled for the job alone, each phase of worker start
// and recognition, and a second recognition in the same worker.
// Run: QUILLFRAME_BUILD_DIR=build/core npx vite-node bench/ocr-vs-tesseract.ts
import { execFile } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { gunzipSync } from "node:zlib";
import { launchApp } from "../e2e/support/app";
import { startDesktop } from "../e2e/support/desktop";
import { renderTextFixture } from "../e2e/support/ocrFixtures";
import { testOutput } from "../e2e/support/paths";
import { ocrFixtureLines, SHIPPED_MODEL } from "./support/ocrBenchFixture";
import { statusKib, webProcessPids } from "./support/webProcess";
import { callHarness, loadHarness, waitForMainView } from "./support/pageHarness";
import { describeMs, describeRatio, median } from "./support/stats";
import type { OcrRun } from "./harness/ocrBench";
import type { OcrPhases } from "./harness/ocrPhases";

const run = promisify(execFile);
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 3);
const GOAL = 1.2;
const FULL_MODEL = "/usr/share/tesseract-ocr/5/tessdata/Latin.traineddata";

/** Words the recogniser got right, in order, against the drawn ones. */
function accuracy(truth: readonly string[], found: readonly string[]): string {
  let right = 0;
  truth.forEach((word, index) => {
    if (found[index] === word) right += 1;
  });
  return `${right}/${truth.length} words exact (${((100 * right) / truth.length).toFixed(1)} %)`;
}

interface NativeRun {
  readonly ms: number;
  readonly peakKib: number;
  readonly words: string[];
}

async function nativeTesseract(image: string, tessdata: string): Promise<NativeRun> {
  const started = performance.now();
  const { stdout, stderr } = await run("/usr/bin/time", ["-f", "PEAK_KIB=%M", "tesseract", image, "-", "--tessdata-dir", tessdata, "-l", "Latin", "--oem", "1"], {
    env: { ...process.env, OMP_THREAD_LIMIT: "1" },
    maxBuffer: 16 * 1024 * 1024,
  });
  const ms = performance.now() - started;
  const peak = Number(/PEAK_KIB=(\d+)/.exec(stderr)?.[1] ?? "0");
  return { ms, peakKib: peak, words: stdout.split(/\s+/).filter((word) => word !== "") };
}

/** Peak resident memory (VmHWM) of the app's web content process. */
function webProcessPeakKib(appPid: number): number {
  return Math.max(0, ...webProcessPids(appPid).map((pid) => statusKib(pid, "VmHWM")));
}

const dir = join(testOutput, "bench-ocr");
mkdirSync(dir, { recursive: true });
const fixture = await renderTextFixture(dir, "screen-1920", { width: 1920, height: 1080, lines: ocrFixtureLines(), pointSize: 16, margin: 30 });
const image = join(dir, "screen-1920.png");
const truth = fixture.words.map((word) => word.text);
const leanDir = join(dir, "tessdata-lean");
const fullDir = join(dir, "tessdata-full");
mkdirSync(leanDir, { recursive: true });
mkdirSync(fullDir, { recursive: true });
writeFileSync(join(leanDir, "Latin.traineddata"), gunzipSync(readFileSync(SHIPPED_MODEL)));
writeFileSync(join(fullDir, "Latin.traineddata"), readFileSync(FULL_MODEL));
console.log(`fixture: 1920 × 1080, ${truth.length} words`);

const desktop = await startDesktop();
try {
  const app = await launchApp(desktop, { name: "ocr-bench" });
  try {
    await waitForMainView(app);
    await loadHarness(app, "bench/harness/ocrBench.ts");
    const dataUrl = `data:image/png;base64,${fixture.png.toString("base64")}`;
    const peakBefore = webProcessPeakKib(await app.pid());
    const page: number[] = [];
    const lean: number[] = [];
    const full: number[] = [];
    let pageWords: readonly string[] = [];
    let nativeLean: NativeRun | null = null;
    let nativeFull: NativeRun | null = null;
    for (let round = 0; round < ROUNDS; round += 1) {
      const web = await callHarness<OcrRun>(app, "quillframeOcrBench.recognize", dataUrl);
      if (web.error !== null) throw new Error(`recognition in the page failed: ${web.error}`);
      page.push(web.ms);
      pageWords = web.words;
      nativeLean = await nativeTesseract(image, leanDir);
      lean.push(nativeLean.ms);
      nativeFull = await nativeTesseract(image, fullDir);
      full.push(nativeFull.ms);
    }
    const peakAfter = webProcessPeakKib(await app.pid());
    console.log(`web view, shipped model (create worker + load + recognise): ${describeMs(page)}; by round ${page.map((ms) => ms.toFixed(0)).join(", ")} ms (the first compiles the core)`);
    console.log(`native tesseract, same model, 1 thread (process):          ${describeMs(lean)}`);
    console.log(`native tesseract, full Latin model with dictionary:        ${describeMs(full)}`);
    console.log(`ratio web view / native (same model): ${describeRatio(median(page) / median(lean), GOAL)}`);
    const later = page.slice(1);
    console.log(`  first job of the page (compiles the core, engine not yet optimised): ${describeRatio((page[0] ?? NaN) / median(lean), GOAL)}`);
    console.log(`  later jobs (fresh worker, shared compiled core): ${describeRatio(median(later) / median(lean), GOAL)}`);
    console.log(`accuracy: web view ${accuracy(truth, pageWords)}; native shipped model ${accuracy(truth, nativeLean?.words ?? [])}; native full model ${accuracy(truth, nativeFull?.words ?? [])}`);
    await loadHarness(app, "bench/harness/ocrPhases.ts");
    const features = await callHarness<{ simd: boolean; relaxedSimd: boolean }>(app, "quillframeOcrPhases.features");
    console.log(`web view wasm features: SIMD ${String(features.simd)}, relaxed SIMD ${String(features.relaxedSimd)}`);
    for (const coreMode of ["fresh", "shared", "fresh", "shared"] as const) {
      const job = await callHarness<OcrPhases>(app, "quillframeOcrPhases.phases", dataUrl, coreMode);
      console.log(`  ${coreMode} core (${job.core}): ready ${job.readyMs.toFixed(0)} ms, first recognition ${job.firstMs.toFixed(0)} ms, second ${job.secondMs.toFixed(0)} ms, ${job.words} words`);
      console.log(`    ${job.phases.map(([name, ms]) => `${name} ${ms.toFixed(0)}`).join(" | ")}`);
    }
    console.log(`peak memory: web process ${Math.round(peakBefore / 1024)} MiB before OCR, ${Math.round(peakAfter / 1024)} MiB after; native ${Math.round((nativeLean?.peakKib ?? 0) / 1024)} MiB (shipped model), ${Math.round((nativeFull?.peakKib ?? 0) / 1024)} MiB (full model)`);
  } finally {
    await app.stop();
  }
} finally {
  await desktop.stop();
}
