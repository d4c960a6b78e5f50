// The page's QR detector: the scan runs in a worker served from the page's own assets.
import { createWorkerQrDetector } from "./workerQrDetector";

export const pageQrDetector = createWorkerQrDetector(() => new Worker(new URL("./qrScan.worker.ts", import.meta.url), { type: "module", name: "qr-scan" }));
