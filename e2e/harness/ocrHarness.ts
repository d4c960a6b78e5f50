// Test entry run inside the app's web view (see support/pageScript.ts). It counts every worker
// the page starts and whether each was ended, and runs the real OCR service against a chosen
// language-data location, so a test can see what happens when the model file is missing.
import { prepareImageForOcr } from "../../ui/recognition/ocr/imagePreparation";
import { createOcrService } from "../../ui/recognition/ocr/ocrService";
import { tesseractEngine } from "../../ui/recognition/ocr/tesseractEngine";

interface TrackedWorker {
  readonly url: string;
  terminated: boolean;
}

const tracked: TrackedWorker[] = [];
const Original = window.Worker;
window.Worker = class TrackedPageWorker extends Original {
  readonly #record: TrackedWorker;
  constructor(url: string | URL, options?: WorkerOptions) {
    super(url, options);
    this.#record = { url: String(url), terminated: false };
    tracked.push(this.#record);
  }
  override terminate(): void {
    this.#record.terminated = true;
    super.terminate();
  }
};

const crumbs: string[] = [];

async function recognizeWith(image: string, tessdataPath: string, localOnly: boolean) {
  const service = createOcrService({
    engine: tesseractEngine,
    prepareImage: (source) => prepareImageForOcr(source),
    breadcrumb: (event, detail) => crumbs.push(detail === undefined ? event : `${event} ${detail}`),
    tessdataPath,
  });
  const started = performance.now();
  const result = await service.recognize(image, "Latin", undefined, { localOnly });
  return { result, ms: performance.now() - started };
}

Object.assign(window, {
  __ocrHarness: {
    workers: () => tracked.map((worker) => ({ ...worker })),
    breadcrumbs: () => [...crumbs],
    recognizeWith,
  },
});
