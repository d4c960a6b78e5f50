// The first text recognition of a page against native `tesseract` (same model, one thread) in
// the same run, through the real editor: an image is dropped and "Extract text (OCR)" pressed;
// the time runs from the press to the status "OCR ready (…)". Each case starts a fresh app, so
// each page's engine starts cold:
// - "right after load": a profile that has never read text (so no warm-up runs); the button is
//   pressed as soon as the image is painted;
// - "after the warm-up": a profile that has read text before, so the page warms the engine up;
//   pressed once that warm-up has finished; then "Rescan" gives a
//   later job of the same page for comparison;
// - "during the warm-up": pressed while the warm-up reads its sample, which must give way at once.
// The warm-up's own cost: its wall time, the web process's CPU time and its peak memory before
// and after it (the warm-up is the page's first OCR, so the difference is its own).
// The web process's CPU time and peak memory are read around the job right after load too.
// BENCH_CASES (comma-separated: cold, warm, interrupted; all by default) picks the cases, and
// every JSC_* variable of the bench's environment is handed to the app, so engine options can be
// compared case by case.
// Run: QUILLFRAME_BUILD_DIR=build/core npx vite-node bench/ocr-first-job.ts
import { launchApp, waitFor, type AppUnderTest } from "../e2e/support/app";
import { OCR_USED_KEY } from "../ui/recognition/ocr/ocrUseMark";
import { startDesktop, type Desktop } from "../e2e/support/desktop";
import { dropFiles, waitForCanvasArea, waitForShownImage } from "../e2e/support/editorPage";
import { prepareOcrBench } from "./support/ocrBenchFixture";
import { describeMs, describeRatio, median } from "./support/stats";
import { sampleProcess, webProcessPid, type ProcessSample } from "./support/webProcess";

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 2);
const CASES = new Set((process.env.BENCH_CASES ?? "cold,warm,interrupted").split(","));
const ENGINE_OPTIONS = Object.fromEntries(Object.entries(process.env).filter(([name]) => name.startsWith("JSC_")));
const GOAL = 1.2;
const JOB_LIMIT_MS = 300_000;

const { fixture, nativeMs } = await prepareOcrBench("bench-ocr-first");
console.log(`fixture: 1920 × 1080, ${fixture.words.length} words; engine options: ${JSON.stringify(ENGINE_OPTIONS)}`);

const warmUpState = async (app: AppUnderTest) => (await app.driver.executeScript("return document.documentElement.dataset.ocrWarmUp ?? null")) as string | null;

async function waitForWarmUp(app: AppUnderTest, state: string): Promise<void> {
  await waitFor(async () => ((await warmUpState(app)) === state ? true : undefined), `the warm-up to be ${state}`, JOB_LIMIT_MS);
}

/** Presses the button (by its label) and times it in the page until the status says the words are ready. */
async function timedJob(app: AppUnderTest, label: string): Promise<number> {
  await app.driver.manage().setTimeouts({ script: JOB_LIMIT_MS });
  const reply = (await app.driver.executeAsyncScript(
    `const [label, done] = arguments;
     const button = [...document.querySelectorAll('button')].find((candidate) => candidate.getAttribute('aria-label') === label || candidate.textContent.trim() === label);
     if (!button) { done({ error: 'no button ' + label }); return; }
     const status = () => document.querySelector('[role=status]')?.textContent ?? '';
     const started = performance.now();
     button.click();
     const poll = () => {
       const text = status();
       if (text.startsWith('OCR ready (')) done({ ms: performance.now() - started, text });
       else if (/cancel|fail|unavailable/i.test(text)) done({ error: text });
       else setTimeout(poll, 10);
     };
     poll();`,
    label,
  )) as { ms?: number; text?: string; error?: string };
  if (reply.ms === undefined) throw new Error(`OCR job failed: ${reply.error ?? "?"}`);
  if (reply.text !== `OCR ready (${fixture.words.length} words) - click text to copy`) console.log(`  note: ${reply.text ?? ""}`);
  return reply.ms;
}

/** A fresh app and profile; `usedOcrBefore` marks the profile as one that has read text, which the warm-up waits for. */
async function withFreshApp<T>(desktop: Desktop, name: string, usedOcrBefore: boolean, body: (app: AppUnderTest) => Promise<T>): Promise<T> {
  const app = await launchApp(desktop, { name, env: ENGINE_OPTIONS });
  try {
    await waitForCanvasArea(app);
    if (usedOcrBefore) await app.driver.executeScript(`localStorage.setItem(${JSON.stringify(OCR_USED_KEY)}, "1")`);
    await dropFiles(app.driver, [{ name: "screen.png", type: "image/png", bytes: fixture.png }]);
    await waitForShownImage(app.driver);
    return await body(app);
  } finally {
    await app.stop();
  }
}

/** What a stretch of work cost the web process: wall time, CPU time, and memory before and after. */
interface ProcessCost {
  readonly wallMs: number;
  readonly cpuMs: number;
  readonly before: ProcessSample;
  readonly after: ProcessSample;
}

async function measured(pid: number, work: () => Promise<unknown>): Promise<ProcessCost> {
  const before = sampleProcess(pid);
  const started = performance.now();
  await work();
  const wallMs = performance.now() - started;
  const after = sampleProcess(pid);
  return { wallMs, cpuMs: after.cpuMs - before.cpuMs, before, after };
}

const EXTRACT = "Extract text (OCR)";
const RESCAN = "Rescan";
const cold: number[] = [];
const warmed: number[] = [];
const later: number[] = [];
const interrupted: number[] = [];
const native: number[] = [];
const coldCosts: ProcessCost[] = [];
const warmUpCosts: ProcessCost[] = [];

const desktop = await startDesktop();
try {
  for (let round = 0; round < ROUNDS; round += 1) {
    if (CASES.has("cold")) {
      await withFreshApp(desktop, `ocr-first-cold-${round}`, false, async (app) => {
        const state = await warmUpState(app);
        let ms = 0;
        coldCosts.push(
          await measured(webProcessPid(await app.pid()), async () => {
            ms = await timedJob(app, EXTRACT);
          }),
        );
        cold.push(ms);
        console.log(`round ${round + 1}: right after load (warm-up ${state ?? "absent"} at the press): ${ms.toFixed(0)} ms`);
      });
      native.push(await nativeMs());
    }
    if (CASES.has("warm")) {
      await withFreshApp(desktop, `ocr-first-warm-${round}`, true, async (app) => {
        const pid = webProcessPid(await app.pid());
        await waitForWarmUp(app, "running");
        const cost = await measured(pid, () => waitForWarmUp(app, "done"));
        warmUpCosts.push(cost);
        let first = 0;
        let second = 0;
        const firstCost = await measured(pid, async () => {
          first = await timedJob(app, EXTRACT);
        });
        const secondCost = await measured(pid, async () => {
          second = await timedJob(app, RESCAN);
        });
        warmed.push(first);
        later.push(second);
        console.log(
          `round ${round + 1}: warm-up ${cost.wallMs.toFixed(0)} ms; after it ${first.toFixed(0)} ms (${firstCost.cpuMs.toFixed(0)} ms CPU); rescan ${second.toFixed(0)} ms (${secondCost.cpuMs.toFixed(0)} ms CPU)`,
        );
      });
      native.push(await nativeMs());
    }
    if (CASES.has("interrupted")) {
      interrupted.push(
        await withFreshApp(desktop, `ocr-first-interrupted-${round}`, true, async (app) => {
          await waitForWarmUp(app, "running");
          const ms = await timedJob(app, EXTRACT);
          console.log(`round ${round + 1}: pressed as the warm-up began (warm-up ${(await warmUpState(app)) ?? "?"} after): ${ms.toFixed(0)} ms`);
          return ms;
        }),
      );
      native.push(await nativeMs());
    }
  }
} finally {
  await desktop.stop();
}

const nativeMedian = median(native);
const ratio = (values: readonly number[]) => describeRatio(median(values) / nativeMedian, GOAL);
const report = (label: string, values: readonly number[]) => {
  if (values.length > 0) console.log(`${label}${describeMs(values)}; ratio ${ratio(values)}`);
};
console.log(`native tesseract, shipped model, 1 thread: ${describeMs(native)}`);
report("first job right after the image loads:      ", cold);
report("first job pressed as the warm-up starts:    ", interrupted);
report("first job after the warm-up has finished:   ", warmed);
report("later job of the same page (rescan):        ", later);
const mib = (kib: number) => `${Math.round(kib / 1024)} MiB`;
const describeCost = (label: string, cost: ProcessCost) =>
  console.log(
    `${label}: ${cost.wallMs.toFixed(0)} ms wall, ${cost.cpuMs.toFixed(0)} ms CPU of the web process; peak memory ${mib(cost.before.peakKib)} before, ${mib(cost.after.peakKib)} after; resident ${mib(cost.before.rssKib)} before, ${mib(cost.after.rssKib)} after`,
  );
for (const cost of coldCosts) describeCost("first job right after load", cost);
for (const cost of warmUpCosts) describeCost("warm-up", cost);
