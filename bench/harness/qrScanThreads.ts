// Bench entry run in the app's page: one QR scan of an image on the page's own thread and one in
// the app's scan worker, each with a 10 ms timer running on the page, whose longest lateness is
// how long the page could not paint or answer input during the scan.
import { createQrDetector, decodeWithJsQr, readImagePixels } from "../../ui/recognition/qr/qrDetector";
import { createWorkerQrDetector } from "../../ui/recognition/qr/workerQrDetector";

export interface QrScanRun {
  readonly scanMs: number;
  readonly stallMs: number;
  readonly found: number;
  readonly error: string | null;
}

const onPage = createQrDetector({ readPixels: readImagePixels, decode: decodeWithJsQr });

/** The app's own scan worker script, named in its page bundle and served beside it. */
async function appWorkerUrl(): Promise<string> {
  const script = document.querySelector<HTMLScriptElement>("script[type=module][src]");
  if (script === null) throw new Error("the page has no module script");
  const name = /qrScan\.worker-[\w-]+\.js/.exec(await (await fetch(script.src)).text())?.[0];
  if (name === undefined) throw new Error("the page bundle names no QR scan worker");
  return new URL(name, script.src).href;
}

async function scan(image: string, where: "page" | "worker"): Promise<QrScanRun> {
  const workerUrl = where === "worker" ? await appWorkerUrl() : "";
  const detector = where === "page" ? onPage : createWorkerQrDetector(() => new Worker(workerUrl, { type: "module" }));
  let stallMs = 0;
  let lastTick = performance.now();
  const ticker = setInterval(() => {
    const now = performance.now();
    stallMs = Math.max(stallMs, now - lastTick - 10);
    lastTick = now;
  }, 10);
  const started = performance.now();
  const result = await detector.detectQrCodes(image);
  const scanMs = performance.now() - started;
  // One more tick, so a stall that lasted to the end of the scan is counted.
  await new Promise((resolve) => setTimeout(resolve, 20));
  clearInterval(ticker);
  return { scanMs, stallMs, found: result.ok ? result.data.length : 0, error: result.ok ? null : result.error.key };
}

Object.assign(window, { quillframeQrScan: { scan } });
