import type { Result } from "../../services/result";
import type { OcrService } from "./ocrService";
import type { OcrWarmUp } from "./ocrWarmUp";

/**
 * The OCR service with the warm-up kept out of the way: every job first ends a pending or
 * running warm-up, and a job that read its image tells the warm-up the engine is warm.
 */
export function withWarmUp(service: OcrService, warmUp: OcrWarmUp): OcrService {
  async function job<T>(run: () => Promise<Result<T>>): Promise<Result<T>> {
    warmUp.jobStarted();
    let completed = false;
    try {
      const result = await run();
      completed = result.ok;
      return result;
    } finally {
      warmUp.jobFinished(completed);
    }
  }
  return {
    recognize: (image, language, signal, options) => job(() => service.recognize(image, language, signal, options)),
    recognizeText: (image, language, signal, options) => job(() => service.recognizeText(image, language, signal, options)),
  };
}
