// Memory the running app keeps after captures and imports. Captures: the real app on a
// 3840 × 2160 Xvfb with a desktop-like picture, driven through the whole capture path 20 times
// (the tray's capture request, the overlay showing the frozen desktop, "Full screen", the editor
// opening the image and its history entry). Imports: a fresh app on a 1920 × 1080 Xvfb opens a
// 1920 × 1080 PNG dropped on the canvas 20 times. RSS and PSS of the core process, its web
// processes and its network process (which holds the bytes of the page's blobs) are read from
// /proc once the first cycle has settled and again after the last; the figure is the ratio
// after N / after 1 (goal: within 10 %). A reading is the lowest over at least 45 s once the web
// process's memory has stopped moving (its garbage collector and allocator give memory back in
// steps within seconds of a load), so the ratio compares what is kept, not what is still to be
// collected. The time from
// the capture request to the overlay showing the capture is reported too, so releasing memory
// can be seen not to slow the next capture.
// Run: QUILLFRAME_BUILD_DIR=build/core npx vite-node bench/capture-memory.ts
// BENCH_BASELINE_APP=path/to/another/quillframe runs that build the same way in the same run;
// BENCH_CAPTURES and BENCH_IMPORTS change the counts.
import { By } from "selenium-webdriver";
import { launchApp, waitFor, type AppUnderTest } from "../e2e/support/app";
import { appBinary } from "../e2e/support/paths";
import { startDesktop } from "../e2e/support/desktop";
import { dropFiles, waitForCanvasArea, type DroppedFile } from "../e2e/support/editorPage";
import { encodePng } from "../e2e/support/pngWriter";
import { awaitPageGone, awaitStandbyOverlay, enterOverlayPage, overlayFrozenDesktop } from "../e2e/support/overlayPages";
import { waitForPageReadiness } from "../e2e/support/pageReadiness";
import { startSceneDesktop } from "./support/benchDesktop";
import { descendantsNamed, mib, processMemory, sumMemory, type MemoryFigures } from "./support/processMemory";
import { describeMs, describeRatio } from "./support/stats";

const WIDTH = 3840;
const HEIGHT = 2160;
const CAPTURES = Number(process.env.BENCH_CAPTURES ?? 20);
const IMPORTS = Number(process.env.BENCH_IMPORTS ?? 20);
const GOAL = 1.1;
/**
 * The web process's garbage collector and allocator give memory back in steps, seconds apart, and
 * may hold a level for several seconds before the next step: a reading samples for at least
 * SETTLE_MIN_MS, until the last SETTLED_SAMPLES samples lie within SETTLED_SHARE of each other,
 * and keeps the sample with the least web-process RSS.
 */
const SETTLE_MIN_MS = 45_000;
const SETTLED_SHARE = 0.01;
const SETTLED_SAMPLES = 15;
const SETTLE_LIMIT_MS = 120_000;

interface Reading {
  readonly core: MemoryFigures;
  readonly web: MemoryFigures;
  readonly network: MemoryFigures;
  /** Seconds after the load at which this, the lowest reading, was taken. */
  readonly settledAfterS: number;
}

interface RunFigures {
  readonly afterOne: Reading;
  readonly afterAll: Reading;
  readonly toOverlayMs: number[];
  readonly toEditorMs: number[];
}

function readNow(pid: number, settledAfterS: number): Reading {
  const group = (name: string) => sumMemory(descendantsNamed(pid, name).map(processMemory));
  return { core: processMemory(pid), web: group("WebKitWebProces"), network: group("WebKitNetworkPr"), settledAfterS };
}

/** The figures at the web process's lowest RSS once it has stopped moving (or the limit has passed). */
async function readSettledMemory(app: AppUnderTest): Promise<Reading> {
  const pid = await app.pid();
  const started = Date.now();
  const samples: number[] = [];
  let lowest: Reading | undefined;
  for (;;) {
    const waited = Date.now() - started;
    const reading = readNow(pid, Math.round(waited / 1000));
    if (lowest === undefined || reading.web.rssKib <= lowest.web.rssKib) lowest = reading;
    samples.push(reading.web.rssKib);
    const recent = samples.slice(-SETTLED_SAMPLES);
    const spread = (Math.max(...recent) - Math.min(...recent)) / Math.max(...recent);
    const still = recent.length === SETTLED_SAMPLES && spread <= SETTLED_SHARE;
    if ((still && waited >= SETTLE_MIN_MS) || waited > SETTLE_LIMIT_MS) return lowest;
    await new Promise((resolve) => setTimeout(resolve, 1000));
  }
}

/** The ids of the history entries stored by the main page (one record each). */
async function historyEntries(app: AppUnderTest): Promise<string[]> {
  return (await app.driver.executeScript(
    `return Object.keys(localStorage).filter((key) => key.startsWith("quillframe.history.entry."));`,
  )) as string[];
}

/**
 * Waits for a history entry that was not there before, the sign that a load has finished (the
 * count alone stops growing once the history holds its most entries).
 */
async function awaitNewEntry(app: AppUnderTest, before: readonly string[], what: string): Promise<void> {
  const known = new Set(before);
  await waitFor(async () => ((await historyEntries(app)).some((key) => !known.has(key)) ? true : undefined), what, 120_000);
}

/** One capture from the tray's request to its history entry; the times to the overlay and to the editor. */
async function captureOnce(app: AppUnderTest, main: string, entriesBefore: readonly string[]): Promise<[number, number]> {
  const { driver } = app;
  const requested = Date.now();
  const emitted = await app.invoke("plugin:event|emit", { event: "tray-capture", payload: null });
  if (!emitted.ok) throw new Error(`tray-capture: ${emitted.error}`);
  const overlay = await enterOverlayPage(app, main, 120_000);
  await overlayFrozenDesktop(app, 120_000);
  const shown = Date.now();
  await driver.findElement(By.css(".qf-overlay-bar .qf-button-primary")).click();
  await awaitPageGone(app, overlay, 120_000);
  await driver.switchTo().window(main);
  await awaitNewEntry(app, entriesBefore, "the capture's history entry");
  const opened = Date.now();
  await awaitStandbyOverlay(app, main, 120_000);
  return [shown - requested, opened - shown];
}

async function runApp(label: string, binary: string): Promise<RunFigures> {
  const desktop = await startSceneDesktop(WIDTH, HEIGHT);
  try {
    const app = await launchApp(desktop, { name: `capture-memory-${label}`, env: { QF_APP_BINARY: binary } });
    try {
      const { driver } = app;
      await waitForPageReadiness(driver, "ready");
      const main = await driver.getWindowHandle();
      await awaitStandbyOverlay(app, main, 120_000);
      const toOverlayMs: number[] = [];
      const toEditorMs: number[] = [];
      let afterOne: Reading | undefined;
      for (let capture = 0; capture < CAPTURES; capture += 1) {
        const [overlay, editor] = await captureOnce(app, main, await historyEntries(app));
        toOverlayMs.push(overlay);
        toEditorMs.push(editor);
        if (capture === 0) afterOne = await readSettledMemory(app);
      }
      const afterAll = await readSettledMemory(app);
      if (afterOne === undefined) throw new Error("no capture ran");
      return { afterOne, afterAll, toOverlayMs, toEditorMs };
    } finally {
      await app.stop();
    }
  } finally {
    await desktop.stop();
  }
}

/** A 1920 × 1080 picture with the detail of a screenshot (text-like rows, panels, a gradient). */
function importPicture(): DroppedFile {
  const bytes = encodePng(1920, 1080, (x, y) => {
    const panel = (Math.floor(x / 240) + Math.floor(y / 180)) % 3;
    const text = y % 18 < 11 && (x * 7 + y * 3) % 11 < 5 && x % 240 > 16 ? 90 : 0;
    return [40 + panel * 60 - text, 60 + ((x + y) % 256) / 4 - text, 90 + (y % 256) / 3 - text, 255];
  });
  return { name: "screen.png", type: "image/png", bytes };
}

async function runImports(label: string, binary: string): Promise<RunFigures> {
  const desktop = await startDesktop({ screen: "1920x1080" });
  const picture = importPicture();
  try {
    const app = await launchApp(desktop, { name: `import-memory-${label}`, env: { QF_APP_BINARY: binary } });
    try {
      await waitForPageReadiness(app.driver, "ready");
      await waitForCanvasArea(app);
      const toEditorMs: number[] = [];
      let afterOne: Reading | undefined;
      for (let cycle = 0; cycle < IMPORTS; cycle += 1) {
        const before = await historyEntries(app);
        const dropped = Date.now();
        await dropFiles(app.driver, [picture]);
        await awaitNewEntry(app, before, "the import's history entry");
        toEditorMs.push(Date.now() - dropped);
        if (cycle === 0) afterOne = await readSettledMemory(app);
      }
      const afterAll = await readSettledMemory(app);
      if (afterOne === undefined) throw new Error("no import ran");
      console.log(`  (import picture: ${(picture.bytes.length / 1024).toFixed(0)} KiB PNG)`);
      return { afterOne, afterAll, toOverlayMs: [], toEditorMs };
    } finally {
      await app.stop();
    }
  } finally {
    await desktop.stop();
  }
}

function report(title: string, figures: RunFigures): void {
  const { afterOne, afterAll } = figures;
  const line = (name: string, one: MemoryFigures, all: MemoryFigures, goal?: number) =>
    `  ${name}: RSS ${mib(one.rssKib)} → ${mib(all.rssKib)} (ratio ${describeRatio(all.rssKib / one.rssKib, goal)}), ` +
    `PSS ${mib(one.pssKib)} → ${mib(all.pssKib)} (ratio ${describeRatio(all.pssKib / one.pssKib)})`;
  console.log(`${title}:`);
  console.log(line("core process", afterOne.core, afterAll.core, GOAL));
  console.log(line(`web processes (${afterAll.web.processes})`, afterOne.web, afterAll.web, GOAL));
  console.log(line("network process", afterOne.network, afterAll.network));
  console.log(`  read ${afterOne.settledAfterS} s and ${afterAll.settledAfterS} s after the last load`);
  if (figures.toOverlayMs.length > 0) console.log(`  capture request to the overlay showing it: ${describeMs(figures.toOverlayMs)}`);
  console.log(`  to the history entry:                      ${describeMs(figures.toEditorMs)}`);
}

const baseline = process.env.BENCH_BASELINE_APP;
const runs: [string, string][] = [["this build", appBinary]];
if (baseline) runs.push(["baseline", baseline]);
for (const [label, binary] of runs) {
  const name = label.replace(/\W+/g, "-");
  if (CAPTURES > 0) report(`${label}, ${WIDTH} × ${HEIGHT}, after 1 capture → after ${CAPTURES}`, await runApp(name, binary));
  if (IMPORTS > 0) report(`${label}, after 1 import → after ${IMPORTS}`, await runImports(name, binary));
}
