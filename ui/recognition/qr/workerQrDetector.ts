import { fail, type Result } from "../../services/result";
import type { QrDetector } from "./qrDetector";
import type { QrHit } from "./qrHit";

export interface QrScanRequest {
  readonly image: string;
}

export type QrScanReply = Result<QrHit[]>;

/** The part of a web worker the scan uses; tests hand in their own. */
export interface QrScanWorker {
  onmessage: ((event: MessageEvent<QrScanReply>) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
  postMessage(request: QrScanRequest): void;
  terminate(): void;
}

export const QR_SCAN_CANCELLED = "QR scan cancelled";

/**
 * Runs every detection in a fresh worker and ends it when the detection is over. A cancelled
 * detection ends its worker at once: the decoder cannot be interrupted any other way.
 */
export function createWorkerQrDetector(spawn: () => QrScanWorker): QrDetector {
  return {
    detectQrCodes(image, signal) {
      if (image === null || image === "") return Promise.resolve(fail("errors.image_source_is_required_for_qr_detection"));
      if (signal?.aborted === true) return Promise.resolve(fail(QR_SCAN_CANCELLED));
      return new Promise<Result<QrHit[]>>((resolve) => {
        let worker: QrScanWorker;
        try {
          worker = spawn();
        } catch (error) {
          resolve(fail(error instanceof Error && error.message !== "" ? error.message : "Failed to read image pixels"));
          return;
        }
        const finish = (result: Result<QrHit[]>) => {
          signal?.removeEventListener("abort", onAbort);
          worker.onmessage = null;
          worker.onerror = null;
          worker.terminate();
          resolve(result);
        };
        const onAbort = () => finish(fail(QR_SCAN_CANCELLED));
        signal?.addEventListener("abort", onAbort, { once: true });
        worker.onmessage = (event) => finish(event.data);
        worker.onerror = (event) => finish(fail(event.message !== "" ? event.message : "Failed to read image pixels"));
        worker.postMessage({ image });
      });
    },
  };
}
