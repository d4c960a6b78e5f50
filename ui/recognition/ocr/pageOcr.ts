// The page's OCR service over tesseract.js and its locally served files.
import { recordBreadcrumb } from "../../services/breadcrumbs";
import { prepareImageForOcr } from "./imagePreparation";
import { createOcrService } from "./ocrService";
import { OCR_ASSET_PATHS, tesseractEngine } from "./tesseractEngine";

export const pageOcrService = createOcrService({
  engine: tesseractEngine,
  prepareImage: (source) => prepareImageForOcr(source),
  breadcrumb: (event, detail) => recordBreadcrumb(event, detail),
  tessdataPath: OCR_ASSET_PATHS.tessdata,
});
