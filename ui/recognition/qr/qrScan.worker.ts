// The QR scan's own thread: reads the image's pixels and runs the decoder away from the page,
// which stays free to paint and to answer input while a large image is searched.
import { createQrDetector, decodeWithJsQr, readImagePixels } from "./qrDetector";
import type { QrScanReply, QrScanRequest } from "./workerQrDetector";

const detector = createQrDetector({ readPixels: readImagePixels, decode: decodeWithJsQr });
const scope = globalThis as unknown as {
  onmessage: ((event: MessageEvent<QrScanRequest>) => void) | null;
  postMessage(reply: QrScanReply): void;
};

scope.onmessage = (event) => {
  void detector.detectQrCodes(event.data.image).then((reply) => scope.postMessage(reply));
};
