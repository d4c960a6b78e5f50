// The page's OCR service over tesseract.js and its locally served files, with the warm-up that
// readies the engine while the user looks at a fresh image.
import { recordBreadcrumb } from "../../services/breadcrumbs";
import { afterQuietMoment } from "./idleMoment";
import { prepareImageForOcr } from "./imagePreparation";
import { createOcrService, DEFAULT_OCR_LANGUAGE } from "./ocrService";
import { createOcrWarmUp } from "./ocrWarmUp";
import { markOcrUsed, ocrUsedBefore, type MarkStorage } from "./ocrUseMark";
import { OCR_ASSET_PATHS, tesseractEngine } from "./tesseractEngine";
import { withWarmUp } from "./warmingOcrService";
import { drawWarmUpSample } from "./warmUpSample";

const breadcrumb = (event: string, detail?: string) => recordBreadcrumb(event, detail);
// Reading the property itself throws where storage is blocked; the mark helpers catch that.
const profileStorage = (): MarkStorage | undefined => globalThis.localStorage as MarkStorage | undefined;

/** Started after an image is shown, for profiles that have used recognition before; its state is marked on the document element as `data-ocr-warm-up`. */
export const pageOcrWarmUp = createOcrWarmUp({
  engine: tesseractEngine,
  language: DEFAULT_OCR_LANGUAGE,
  tessdataPath: OCR_ASSET_PATHS.tessdata,
  sampleImage: () => drawWarmUpSample(),
  whenIdle: (task) => afterQuietMoment(globalThis, task),
  breadcrumb,
  usedBefore: () => ocrUsedBefore(profileStorage),
  noteUsed: () => markOcrUsed(profileStorage),
  onState: (state) => {
    if (typeof document !== "undefined") document.documentElement.dataset.ocrWarmUp = state;
  },
});

export const pageOcrService = withWarmUp(
  createOcrService({
    engine: tesseractEngine,
    prepareImage: (source) => prepareImageForOcr(source),
    breadcrumb,
    tessdataPath: OCR_ASSET_PATHS.tessdata,
  }),
  pageOcrWarmUp,
);
