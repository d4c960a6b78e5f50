// Memory the running app keeps after captures: the real app on a 3840 × 2160 Xvfb with a
// desktop-like picture, driven through the whole capture path 20 times (the tray's capture
// request, the overlay showing the frozen desktop, "Full screen", the editor opening the image
// and its history entry). RSS and PSS of the core process and of its web processes are read
// from /proc once the first capture has settled and again after the twentieth; the figure is
// the ratio after 20 / after 1 (goal for the core: within 10 %). The time from the capture
// request to the overlay showing the capture is reported too, so releasing memory can be seen
// not to slow the next capture.
// Run: QUILLFRAME_BUILD_DIR=build/core npx vite-node bench/capture-memory.ts
// BENCH_BASELINE_APP=path/to/another/quillframe runs that build the same way in the same run.
import { By } from "selenium-webdriver";
import { launchApp, waitFor, type AppUnderTest } from "../e2e/support/app";
import { appBinary } from "../e2e/support/paths";
import { awaitPageGone, awaitStandbyOverlay, enterOverlayPage } from "../e2e/support/overlayPages";
import { waitForPageReadiness } from "../e2e/support/pageReadiness";
import { startSceneDesktop } from "./support/benchDesktop";
import { descendantsNamed, mib, processMemory, sumMemory, type MemoryFigures } from "./support/processMemory";
import { describeMs, describeRatio } from "./support/stats";

const WIDTH = 3840;
const HEIGHT = 2160;
const CAPTURES = Number(process.env.BENCH_CAPTURES ?? 20);
const CORE_GOAL = 1.1;

interface Reading {
  readonly core: MemoryFigures;
  readonly web: MemoryFigures;
}

interface RunFigures {
  readonly afterOne: Reading;
  readonly afterAll: Reading;
  readonly toOverlayMs: number[];
  readonly toEditorMs: number[];
}

async function readMemory(app: AppUnderTest): Promise<Reading> {
  const pid = await app.pid();
  return { core: processMemory(pid), web: sumMemory(descendantsNamed(pid, "WebKitWebProces").map(processMemory)) };
}

/** The history entries stored by the main page (one record each), the sign that a capture's load has finished. */
async function historyEntries(app: AppUnderTest): Promise<number> {
  return (await app.driver.executeScript(
    `return Object.keys(localStorage).filter((key) => key.startsWith("quillframe.history.entry.")).length;`,
  )) as number;
}

/** One capture from the tray's request to its history entry; the times to the overlay and to the editor. */
async function captureOnce(app: AppUnderTest, main: string, entriesBefore: number): Promise<[number, number]> {
  const { driver } = app;
  const requested = Date.now();
  const emitted = await app.invoke("plugin:event|emit", { event: "tray-capture", payload: null });
  if (!emitted.ok) throw new Error(`tray-capture: ${emitted.error}`);
  const overlay = await enterOverlayPage(app, main, 120_000);
  await waitFor(
    async () =>
      (await driver.executeScript(
        `const image = document.querySelector(".qf-overlay-image");
         return image instanceof HTMLCanvasElement || (image !== null && image.complete && image.naturalWidth > 0);`,
      )) === true || undefined,
    "the frozen desktop in the overlay",
    120_000,
  );
  const shown = Date.now();
  await driver.findElement(By.css(".qf-overlay-bar .qf-button-primary")).click();
  await awaitPageGone(app, overlay, 120_000);
  await driver.switchTo().window(main);
  await waitFor(async () => ((await historyEntries(app)) > entriesBefore ? true : undefined), "the capture's history entry", 120_000);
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
        if (capture === 0) afterOne = await readMemory(app);
      }
      const afterAll = await readMemory(app);
      if (afterOne === undefined) throw new Error("no capture ran");
      return { afterOne, afterAll, toOverlayMs, toEditorMs };
    } finally {
      await app.stop();
    }
  } finally {
    await desktop.stop();
  }
}

function report(label: string, figures: RunFigures): void {
  const { afterOne, afterAll } = figures;
  const line = (name: string, one: MemoryFigures, all: MemoryFigures, goal?: number) =>
    `  ${name}: RSS ${mib(one.rssKib)} → ${mib(all.rssKib)} (ratio ${describeRatio(all.rssKib / one.rssKib, goal)}), ` +
    `PSS ${mib(one.pssKib)} → ${mib(all.pssKib)} (ratio ${describeRatio(all.pssKib / one.pssKib)})`;
  console.log(`${label}, ${WIDTH} × ${HEIGHT}, after 1 capture → after ${CAPTURES}:`);
  console.log(line("core process", afterOne.core, afterAll.core, CORE_GOAL));
  console.log(line(`web processes (${afterAll.web.processes})`, afterOne.web, afterAll.web));
  console.log(`  capture request to the overlay showing it: ${describeMs(figures.toOverlayMs)}`);
  console.log(`  "Full screen" to the history entry:         ${describeMs(figures.toEditorMs)}`);
}

const baseline = process.env.BENCH_BASELINE_APP;
const runs: [string, string][] = [["this build", appBinary]];
if (baseline) runs.push(["baseline", baseline]);
for (const [label, binary] of runs) report(label, await runApp(label.replace(/\W+/g, "-"), binary));
