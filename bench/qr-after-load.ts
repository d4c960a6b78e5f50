// A 3840 × 2160 screenshot with a QR code dropped into the real app: the time from the drop to
// the painted image, and to the QR scan's result, which starts only once the image is painted
// (the difference is the scan's own cost on the page's thread). Beside it, the same backdrop
// without a code, to the painted image. The app has no switch to turn the scan off, so there is
// no run without a scan: the figure that matters is that the paint comes before the scan.
// The page thread's responsiveness is the longest lateness of a 10 ms timer from the drop to the
// end (the scan's result, or the painted image without a code): a scan on the page thread shows
// as a stall that the drop without a code does not have. Last, the scan alone on the 4K image,
// once on the page's thread and once in the app's scan worker, with the same timer: the page's
// longest stall during each.
// Run: QUILLFRAME_BUILD_DIR=build/core npx vite-node bench/qr-after-load.ts
import { execFile } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { launchApp } from "../e2e/support/app";
import { startDesktop } from "../e2e/support/desktop";
import { renderQrFixture } from "../e2e/support/ocrFixtures";
import { testOutput } from "../e2e/support/paths";
import type { QrScanRun } from "./harness/qrScanThreads";
import { callHarness, loadHarness, waitForMainView } from "./support/pageHarness";
import { describeMs } from "./support/stats";

const run = promisify(execFile);
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 5);
const dir = join(testOutput, "bench-qr");
mkdirSync(dir, { recursive: true });

const code = join(dir, "code.png");
await renderQrFixture(dir, "code", "https://example.org/quillframe-bench");
const withCode = join(dir, "screen-4k-qr.png");
const withoutCode = join(dir, "screen-4k.png");
const backdrop = ["-size", "3840x2160", "gradient:#dfe6ee-#8796a8", "-fill", "#334155", "-draw", "rectangle 200,200 1800,1200"];
await run("convert", [...backdrop, code, "-geometry", "+2600+900", "-composite", withCode]);
await run("convert", [...backdrop, withoutCode]);

interface DropTimes {
  readonly paintedMs: number;
  readonly scannedMs: number | null;
  /** The longest lateness of a 10 ms timer from the drop to the end of the measure. */
  readonly stallMs: number;
}

const desktop = await startDesktop();
try {
  const app = await launchApp(desktop, { name: "qr-bench" });
  try {
    await waitForMainView(app);
    await app.driver.manage().setTimeouts({ script: 120_000 });
    const drop = async (path: string, expectCode: boolean): Promise<DropTimes> =>
      (await app.driver.executeAsyncScript(
        `const [base64, expectCode, done] = arguments;
         const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
         const transfer = new DataTransfer();
         transfer.items.add(new File([bytes], "screen.png", { type: "image/png" }));
         const previous = document.querySelector('.qf-canvas-image')?.getAttribute('src') ?? null;
         const status = () => document.querySelector('[role=status]')?.textContent ?? '';
         const target = document.querySelector('.qf-canvas-area');
         const started = performance.now();
         for (const type of ['dragenter', 'dragover', 'drop']) target.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
         let paintedMs = null;
         let stallMs = 0;
         let lastTick = null;
         const ticker = setInterval(() => {
           const now = performance.now();
           if (lastTick !== null) stallMs = Math.max(stallMs, now - lastTick - 10);
           lastTick = now;
         }, 10);
         const poll = () => {
           const image = document.querySelector('.qf-canvas-image');
           if (paintedMs === null && image && image.getAttribute('src') !== previous && image.complete && image.naturalWidth > 0) {
             requestAnimationFrame(() => requestAnimationFrame(() => { paintedMs = performance.now() - started; poll(); }));
             return;
           }
           if (paintedMs !== null && (!expectCode || status().startsWith('Found 1 QR'))) {
             clearInterval(ticker);
             done({ paintedMs, scannedMs: expectCode ? performance.now() - started : null, stallMs });
             return;
           }
           setTimeout(poll, 4);
         };
         poll();`,
        readFileSync(path).toString("base64"),
        expectCode,
      )) as DropTimes;
    const painted: number[] = [];
    const paintedPlain: number[] = [];
    const scanned: number[] = [];
    const stalls: number[] = [];
    const stallsPlain: number[] = [];
    for (let round = 0; round < ROUNDS; round += 1) {
      const times = await drop(withCode, true);
      painted.push(times.paintedMs);
      if (times.scannedMs !== null) scanned.push(times.scannedMs);
      stalls.push(times.stallMs);
      const plain = await drop(withoutCode, false);
      paintedPlain.push(plain.paintedMs);
      stallsPlain.push(plain.stallMs);
    }
    console.log(`4K drop with a QR code, to the painted image: ${describeMs(painted)}`);
    console.log(`4K drop without a code, to the painted image:  ${describeMs(paintedPlain)}`);
    console.log(`4K drop with a QR code, to the scan's result:  ${describeMs(scanned)}`);
    console.log(`page thread, longest stall, drop with a code:   ${describeMs(stalls)}`);
    console.log(`page thread, longest stall, drop without code: ${describeMs(stallsPlain)}`);
    await loadHarness(app, "bench/harness/qrScanThreads.ts");
    const dataUrl = `data:image/png;base64,${readFileSync(withCode).toString("base64")}`;
    for (const where of ["page", "worker"] as const) {
      const runs: QrScanRun[] = [];
      for (let round = 0; round < ROUNDS; round += 1) runs.push(await callHarness<QrScanRun>(app, "quillframeQrScan.scan", dataUrl, where));
      const missed = runs.find((run) => run.found !== 1);
      if (missed !== undefined) throw new Error(`the scan on the ${where} missed the code: ${missed.error ?? "no code found"}`);
      console.log(`4K scan alone on the ${where === "page" ? "page's thread" : "scan worker  "}: ${describeMs(runs.map((run) => run.scanMs))}, page's longest stall ${describeMs(runs.map((run) => run.stallMs))}`);
    }
  } finally {
    await app.stop();
  }
} finally {
  await desktop.stop();
}
