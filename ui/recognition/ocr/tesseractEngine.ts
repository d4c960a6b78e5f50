import { createWorker, OEM, type Worker as TesseractWorker } from "tesseract.js";
import type { EnginePage, EngineWorker, EngineWorkerOptions, OcrEngine } from "./ocrEngine";

/** The engine's files, served by the page's own assets (see ui/build/ocrAssets.ts). */
export const OCR_ASSET_PATHS = {
  workerScript: "/tesseract/worker.min.js",
  core: "/tesseract/core",
  tessdata: "/tessdata",
} as const;

/**
 * The engine's remote language data, the fallback when the local model cannot be loaded: the
 * upstream fast Latin-script model, served uncompressed. Only the OCR worker's policy lets it be
 * fetched (see the asset server).
 */
export const OCR_REMOTE_TESSDATA = "https://raw.githubusercontent.com/tesseract-ocr/tessdata_fast/main/script";

const absolute = (path: string) => new URL(path, globalThis.location.href).href;

/**
 * Runs `start` while every Worker the page creates is recorded, so a worker the client spawned
 * can be ended even before the client hands it back.
 */
function recordingSpawnedWorkers<T>(start: () => T): { result: T; spawned: Worker[] } {
  const Original = globalThis.Worker;
  const spawned: Worker[] = [];
  globalThis.Worker = class RecordedWorker extends Original {
    constructor(url: string | URL, options?: WorkerOptions) {
      super(url, options);
      spawned.push(this);
    }
  };
  try {
    return { result: start(), spawned };
  } finally {
    globalThis.Worker = Original;
  }
}

function wrap(worker: TesseractWorker): EngineWorker {
  return {
    recognize: async (image) => {
      const output = await worker.recognize(image, {}, { blocks: true, text: true });
      return output.data as unknown as EnginePage;
    },
    terminate: () => {
      void worker.terminate().catch(() => undefined);
    },
  };
}

/** tesseract.js, LSTM recogniser only, its worker loaded from a URL (never from an in-memory script). */
export const tesseractEngine: OcrEngine = {
  createWorker(language: string, options: EngineWorkerOptions) {
    // The client reports a failed language load only to the error hook and never settles its
    // promise, so the hook also fails the creation.
    let failCreation: (error: Error) => void = () => undefined;
    const failed = new Promise<never>((_resolve, reject) => {
      failCreation = reject;
    });
    const onError = (error: unknown) => {
      options.onError(error);
      failCreation(error instanceof Error ? error : new Error(String(error).replace(/^Error: /, "")));
    };
    const { result, spawned } = recordingSpawnedWorkers(() =>
      createWorker(language, OEM.LSTM_ONLY, {
        workerPath: absolute(OCR_ASSET_PATHS.workerScript),
        corePath: absolute(OCR_ASSET_PATHS.core),
        ...(options.langPath === undefined ? { langPath: OCR_REMOTE_TESSDATA, gzip: false } : { langPath: absolute(options.langPath), gzip: true }),
        workerBlobURL: false,
        cacheMethod: "none",
        errorHandler: onError,
      }),
    );
    return {
      ready: Promise.race([result, failed]).then(wrap),
      kill: () => {
        for (const worker of spawned) worker.terminate();
      },
    };
  },
};
