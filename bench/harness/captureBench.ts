// Bench entry run inside the app's main page (see bench/support/pageHarness.ts): `capture_full`
// called through the page's command channel by the UI's own capture service, timed in the page.
import { captureService } from "../../ui/capture/captureService";

export interface CaptureTimes {
  readonly timesMs: number[];
  /** Length of the last PNG payload (Base64 text) the page received. */
  readonly payloadChars: number;
}

/** `warmups` untimed captures, then `runs` timed ones: from the call to the payload in the page. */
async function captureFull(runs: number, warmups: number): Promise<CaptureTimes> {
  let payloadChars = 0;
  const timesMs: number[] = [];
  for (let round = 0; round < warmups + runs; round += 1) {
    const start = performance.now();
    const payload = await captureService.captureFullScreen();
    const elapsed = performance.now() - start;
    if (!payload.ok) throw new Error(`capture_full failed: ${payload.error.key}`);
    payloadChars = payload.data.length;
    if (round >= warmups) timesMs.push(elapsed);
  }
  return { timesMs, payloadChars };
}

Object.assign(window, { quillframeCaptureBench: { captureFull } });
