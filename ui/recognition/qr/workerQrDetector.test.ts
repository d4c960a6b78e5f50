import { describe, expect, it } from "vitest";
import { fail, ok } from "../../services/result";
import type { QrHit } from "./qrHit";
import { createWorkerQrDetector, QR_SCAN_CANCELLED, type QrScanReply, type QrScanRequest, type QrScanWorker } from "./workerQrDetector";

const HIT: QrHit = { id: "qr-0", data: "https://example.org", bounds: { x: 1, y: 2, width: 30, height: 30 } };

/** A worker that records what it is sent and answers when the test says so. */
class FakeWorker implements QrScanWorker {
  onmessage: ((event: MessageEvent<QrScanReply>) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  readonly requests: QrScanRequest[] = [];
  terminated = false;

  postMessage(request: QrScanRequest): void {
    this.requests.push(request);
  }

  terminate(): void {
    this.terminated = true;
  }

  reply(reply: QrScanReply): void {
    this.onmessage?.({ data: reply } as MessageEvent<QrScanReply>);
  }

  crash(message: string): void {
    this.onerror?.({ message } as ErrorEvent);
  }
}

function detectorWithWorkers() {
  const workers: FakeWorker[] = [];
  const detector = createWorkerQrDetector(() => {
    const worker = new FakeWorker();
    workers.push(worker);
    return worker;
  });
  return { detector, workers };
}

describe("createWorkerQrDetector", () => {
  it.each([
    ["the worker's hits", (worker: FakeWorker) => worker.reply(ok([HIT])), ok([HIT])],
    ["the worker's own failure", (worker: FakeWorker) => worker.reply(fail("Failed to load image")), fail("Failed to load image")],
    ["a worker that broke down", (worker: FakeWorker) => worker.crash("SyntaxError: bad script"), fail("SyntaxError: bad script")],
    ["a worker that broke down without a word", (worker: FakeWorker) => worker.crash(""), fail("Failed to read image pixels")],
  ])("hands the image to a fresh worker and returns %s, then ends the worker", async (_name, answer, expected) => {
    const { detector, workers } = detectorWithWorkers();
    const detected = detector.detectQrCodes("data:image/png;base64,AA");
    const worker = workers[0];
    expect(worker?.requests).toEqual([{ image: "data:image/png;base64,AA" }]);
    expect(worker?.terminated).toBe(false);
    if (worker !== undefined) answer(worker);
    expect(await detected).toEqual(expected);
    expect(worker?.terminated).toBe(true);
  });

  it("ends the worker at once when cancelled and ignores a late answer", async () => {
    const { detector, workers } = detectorWithWorkers();
    const controller = new AbortController();
    const detected = detector.detectQrCodes("data:image/png;base64,AA", controller.signal);
    controller.abort();
    expect(await detected).toEqual(fail(QR_SCAN_CANCELLED));
    expect(workers[0]?.terminated).toBe(true);
    expect(workers[0]?.onmessage).toBeNull();
  });

  it("starts no worker without an image or for a scan already cancelled", async () => {
    const { detector, workers } = detectorWithWorkers();
    expect(await detector.detectQrCodes(null)).toEqual(fail("errors.image_source_is_required_for_qr_detection"));
    expect(await detector.detectQrCodes("", undefined)).toEqual(fail("errors.image_source_is_required_for_qr_detection"));
    expect(await detector.detectQrCodes("data:image/png;base64,AA", AbortSignal.abort())).toEqual(fail(QR_SCAN_CANCELLED));
    expect(workers).toEqual([]);
  });

  it("fails with the reason when no worker can be started", async () => {
    const detector = createWorkerQrDetector(() => {
      throw new Error("SecurityError: worker refused");
    });
    expect(await detector.detectQrCodes("data:image/png;base64,AA")).toEqual(fail("SecurityError: worker refused"));
  });
});
