// Bench entry run in the app's page: where the time of one recognition goes. The engine is
// driven directly with the app's own asset paths, once per wasm core, to show which core the
// web view picks, what worker start-up and model load cost, and how the first recognition in a
// fresh worker compares with a second one in the same worker.
import { createWorker, OEM } from "tesseract.js";
import { relaxedSimd, simd } from "wasm-feature-detect";
import { OCR_ASSET_PATHS } from "../../ui/recognition/ocr/tesseractEngine";

export interface OcrPhases {
  readonly core: string;
  readonly startMs: number;
  readonly firstMs: number;
  readonly secondMs: number;
  readonly words: number;
}

const absolute = (path: string) => new URL(path, location.href).href;

async function features(): Promise<{ simd: boolean; relaxedSimd: boolean }> {
  return { simd: await simd(), relaxedSimd: await relaxedSimd() };
}

/** `core` is a core file name, or "" for the engine's own pick from the core folder. */
async function phases(dataUrl: string, core: string, params: Record<string, string>): Promise<OcrPhases> {
  const started = performance.now();
  const worker = await createWorker("Latin", OEM.LSTM_ONLY, {
    workerPath: absolute(OCR_ASSET_PATHS.workerScript),
    corePath: absolute(core === "" ? OCR_ASSET_PATHS.core : `${OCR_ASSET_PATHS.core}/${core}`),
    langPath: absolute(OCR_ASSET_PATHS.tessdata),
    gzip: true,
    workerBlobURL: false,
    cacheMethod: "none",
  });
  try {
    if (Object.keys(params).length > 0) await worker.setParameters(params);
    const ready = performance.now();
    const first = await worker.recognize(dataUrl, {}, { blocks: true, text: true });
    const firstDone = performance.now();
    await worker.recognize(dataUrl, {}, { blocks: true, text: true });
    const secondDone = performance.now();
    const words = (first.data.blocks ?? []).flatMap((block) => block.paragraphs.flatMap((paragraph) => paragraph.lines.flatMap((line) => line.words))).length;
    return { core: core === "" ? "engine's pick" : core, startMs: ready - started, firstMs: firstDone - ready, secondMs: secondDone - firstDone, words };
  } finally {
    await worker.terminate();
  }
}

Object.assign(window, { quillframeOcrPhases: { features, phases } });
