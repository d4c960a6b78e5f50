// Bench entry run in the app's page (see bench/support/pageHarness.ts): the app's own OCR
// service, timed from the call to the result (worker creation, model load and recognition).
import { pageOcrService } from "../../ui/recognition/ocr/pageOcr";

export interface OcrRun {
  readonly ms: number;
  readonly words: readonly string[];
  readonly error: string | null;
}

async function recognize(dataUrl: string): Promise<OcrRun> {
  const started = performance.now();
  const result = await pageOcrService.recognize(dataUrl, "Latin", undefined, { localOnly: true });
  const ms = performance.now() - started;
  return result.ok ? { ms, words: result.data.tokens.map((token) => token.text), error: null } : { ms, words: [], error: result.error.key };
}

Object.assign(window, { quillframeOcrBench: { recognize } });
