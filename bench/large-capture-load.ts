// An 8K capture (7680 × 4320, a photo-like picture whose PNG is about 70 MB) taken by the real
// app on a private X server through the tray's capture request, the overlay and "Full screen",
// timed in the main page from the "capture-finished" event to:
//   - the canvas's screenshot element for the new image (the store has the image and the view
//     has laid it out),
//   - that element loaded and painted (two animation frames after it is complete),
//   - the history entry stored (the unedited PNG written by the core and the list entry added);
//   - the capture copied to the clipboard, as the app does by default once the image is painted;
// the longest lateness of a 10 ms timer from the event to the painted image and from the paint
// to the copy's end (how long the page's thread was held); and the page's own load marks
// ("quillframe:…" on its performance timeline) as a timeline of each round.
// Run: QUILLFRAME_BUILD_DIR=build/core npx vite-node bench/large-capture-load.ts
import { By } from "selenium-webdriver";
import { launchApp, waitFor } from "../e2e/support/app";
import { paintRoot, startCaptureDesktop } from "../e2e/support/capture-desktop";
import { awaitPageGone, awaitStandbyOverlay, enterOverlayPage, overlayFrozenDesktop } from "../e2e/support/overlayPages";
import { waitForPageReadiness } from "../e2e/support/pageReadiness";
import { PHOTO_HEIGHT, PHOTO_WIDTH, photo } from "../e2e/support/photoDesktop";
import { describeMs } from "./support/stats";

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 2);
const LIMIT_MS = 600_000;

interface LoadTimes {
  readonly elementMs: number | null;
  readonly paintedMs: number | null;
  readonly historyMs: number | null;
  readonly copiedMs: number | null;
  readonly stallMs: number;
  readonly stallAfterPaintMs: number;
  readonly src: string | null;
  readonly marks: readonly { name: string; at: number }[];
}

/** Installs the page-side stopwatch that starts at the next "capture-finished" event. */
const ARM_STOPWATCH = `
  const deliver = window.__qfBenchDeliver ?? window.__quillframeEvent;
  window.__qfBenchDeliver = deliver;
  const historyLength = () => { try { return JSON.parse(localStorage.getItem("quillframe.history") ?? "{}").ids?.length ?? 0; } catch { return 0; } };
  const times = { elementMs: null, paintedMs: null, historyMs: null, copiedMs: null, stallMs: 0, stallAfterPaintMs: 0, src: null, marks: [], done: false };
  window.__qfBenchLoad = times;
  window.__quillframeEvent = (name, payload) => {
    if (name === "capture-finished" && times.started === undefined) {
      const started = performance.now();
      times.started = started;
      const previous = document.querySelector("img.qf-canvas-image")?.getAttribute("src") ?? null;
      const entries = historyLength();
      let lastTick = started;
      const ticker = setInterval(() => {
        const now = performance.now();
        if (times.paintedMs === null) times.stallMs = Math.max(times.stallMs, now - lastTick - 10);
        else times.stallAfterPaintMs = Math.max(times.stallAfterPaintMs, now - lastTick - 10);
        lastTick = now;
      }, 10);
      const poll = () => {
        const now = performance.now() - started;
        const image = document.querySelector("img.qf-canvas-image");
        const fresh = image !== null && image.getAttribute("src") !== previous;
        if (fresh && times.elementMs === null) { times.elementMs = now; times.src = image.getAttribute("src"); }
        if (fresh && times.paintedMs === null && image.complete && image.naturalWidth > 0 && !times.painting) {
          times.painting = true;
          requestAnimationFrame(() => requestAnimationFrame(() => { times.paintedMs = performance.now() - started; }));
        }
        if (times.historyMs === null && historyLength() > entries) times.historyMs = now;
        const marks = performance.getEntriesByType("mark").filter((mark) => mark.name.startsWith("quillframe:") && mark.startTime >= started);
        times.marks = marks.map((mark) => ({ name: mark.name.slice("quillframe:".length), at: mark.startTime - started }));
        const copied = marks.find((mark) => mark.name === "quillframe:copy-done");
        if (times.copiedMs === null && copied !== undefined) times.copiedMs = copied.startTime - started;
        if (times.paintedMs !== null && times.historyMs !== null && times.copiedMs !== null) { clearInterval(ticker); times.done = true; return; }
        setTimeout(poll, 4);
      };
      poll();
    }
    deliver(name, payload);
  };`;

async function captureOnce(app: Awaited<ReturnType<typeof launchApp>>, main: string): Promise<LoadTimes> {
  const { driver } = app;
  await awaitStandbyOverlay(app, main, 120_000);
  await driver.executeScript(ARM_STOPWATCH);
  await app.invoke("plugin:event|emit", { event: "tray-capture", payload: null });
  const overlay = await enterOverlayPage(app, main, 120_000);
  await overlayFrozenDesktop(app, 120_000);
  await driver.findElement(By.css(".qf-overlay-bar .qf-button-primary")).click();
  await awaitPageGone(app, overlay, 120_000);
  await driver.switchTo().window(main);
  const read = async () => (await driver.executeScript("return window.__qfBenchLoad")) as (LoadTimes & { done: boolean }) | null;
  try {
    return await waitFor(
      async () => {
        const times = await read();
        return times?.done === true ? times : undefined;
      },
      "the capture painted in the editor, kept in the history and copied",
      LIMIT_MS,
    );
  } catch {
    // What was reached by the limit; the rest counts as not reached.
    const reached = await read();
    return {
      elementMs: reached?.elementMs ?? null,
      paintedMs: reached?.paintedMs ?? null,
      historyMs: reached?.historyMs ?? null,
      copiedMs: reached?.copiedMs ?? null,
      stallMs: reached?.stallMs ?? 0,
      stallAfterPaintMs: reached?.stallAfterPaintMs ?? 0,
      src: reached?.src ?? null,
      marks: reached?.marks ?? [],
    };
  }
}

const desktop = await startCaptureDesktop(PHOTO_WIDTH, PHOTO_HEIGHT);
try {
  await paintRoot(desktop, photo());
  const app = await launchApp(desktop, { name: "large-capture-bench" });
  try {
    await waitForPageReadiness(app.driver, "ready");
    const main = await app.driver.getWindowHandle();
    const rounds: LoadTimes[] = [];
    for (let round = 0; round < ROUNDS; round += 1) {
      const times = await captureOnce(app, main);
      rounds.push(times);
      console.log(
        `round ${round + 1}: element ${times.elementMs?.toFixed(0)} ms, painted ${times.paintedMs?.toFixed(0)} ms, ` +
          `history entry ${times.historyMs?.toFixed(0)} ms, copied ${times.copiedMs?.toFixed(0)} ms, ` +
          `longest page stall before the paint ${times.stallMs.toFixed(0)} ms, after it ${times.stallAfterPaintMs.toFixed(0)} ms ` +
          `(image URL ${String(times.src).slice(0, 24)}…)`,
      );
      console.log(`  timeline: ${times.marks.map((mark) => `${mark.name} ${mark.at.toFixed(0)}`).join(", ")}`);
    }
    const pick = (key: "elementMs" | "paintedMs" | "historyMs" | "copiedMs" | "stallMs" | "stallAfterPaintMs") =>
      rounds.map((times) => times[key]).filter((value): value is number => value !== null);
    console.log(`8K capture (${PHOTO_WIDTH} × ${PHOTO_HEIGHT}) from "capture-finished", ${ROUNDS} rounds:`);
    console.log(`  to the canvas element for the image:   ${describeMs(pick("elementMs"))}`);
    console.log(`  to the image painted:                  ${describeMs(pick("paintedMs"))}`);
    console.log(`  to the history entry stored:           ${describeMs(pick("historyMs"))}`);
    console.log(`  to the capture copied:                 ${describeMs(pick("copiedMs"))}`);
    console.log(`  longest page stall before the paint:   ${describeMs(pick("stallMs"))}`);
    console.log(`  longest page stall paint to copy:      ${describeMs(pick("stallAfterPaintMs"))}`);
  } finally {
    await app.stop();
  }
} finally {
  await desktop.stop();
}
