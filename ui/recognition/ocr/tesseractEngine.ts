import { createWorker, OEM, type LoggerMessage, type Worker as TesseractWorker } from "tesseract.js";
import { decodeBase64 } from "../../editor/render/base64";
import { compileWasmFromUrl, createEngineCoreCache, type EngineCore } from "./engineCore";
import type { CoreHandoff } from "./engineWorkerPrelude";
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
 * Runs `start` while every Worker the page creates is recorded in `spawned`, so a worker the
 * client spawned can be ended even before the client hands it back. `greet` posts each one its
 * first message before the client's own.
 */
function recordingSpawnedWorkers<T>(start: () => T, spawned: Worker[], greet: (worker: Worker) => void): T {
  const Original = globalThis.Worker;
  globalThis.Worker = class RecordedWorker extends Original {
    constructor(url: string | URL, options?: WorkerOptions) {
      super(url, options);
      spawned.push(this);
      greet(this);
    }
  };
  try {
    return start();
  } finally {
    globalThis.Worker = Original;
  }
}

/**
 * A Base64 data URL goes to the engine as the bytes of its file, decoded natively; the client's
 * own decoding makes a string of every byte. Any other URL is fetched by the client.
 */
export function engineImage(image: string): string | Blob {
  const comma = image.indexOf(",");
  if (!image.startsWith("data:") || comma < 0 || !image.slice(0, comma).endsWith(";base64")) return image;
  const bytes = decodeBase64(image.slice(comma + 1));
  return bytes === null ? image : new Blob([bytes as Uint8Array<ArrayBuffer>]);
}

function wrap(worker: TesseractWorker): EngineWorker {
  return {
    recognize: async (image) => {
      const output = await worker.recognize(engineImage(image), {}, { blocks: true, text: true });
      return output.data as unknown as EnginePage;
    },
    terminate: () => {
      void worker.terminate().catch(() => undefined);
    },
  };
}

class WorkerStopped extends Error {
  override readonly name = "AbortError";
}

export interface TesseractEngineOptions {
  /** The compiled core shared by the workers; by default compiled from the page's assets on first use. */
  readonly core?: () => Promise<EngineCore>;
  /** Receives the engine's progress reports. */
  readonly logger?: (message: LoggerMessage) => void;
}

/**
 * tesseract.js, LSTM recogniser only, its worker loaded from a URL (never from an in-memory
 * script). Every worker is fresh; it is handed the page's compiled core as its first message.
 */
export function createTesseractEngine(engineOptions: TesseractEngineOptions = {}): OcrEngine {
  let sharedCore = engineOptions.core ?? null;
  const compiledCore = () => {
    sharedCore ??= createEngineCoreCache(absolute(OCR_ASSET_PATHS.core), compileWasmFromUrl);
    return sharedCore();
  };
  return {
    precompile() {
      // A failed compilation is not kept: the job that needs the core reports it.
      compiledCore().catch(() => undefined);
    },
    createWorker(language: string, options: EngineWorkerOptions) {
      const spawned: Worker[] = [];
      let stopped = false;
      const start = async (): Promise<EngineWorker> => {
        const core = await compiledCore();
        if (stopped) throw new WorkerStopped("OCR worker stopped before it started");
        // The client reports a failed language load only to the error hook and never settles
        // its promise, so the hook also fails the creation.
        let failCreation: (error: Error) => void = () => undefined;
        const failed = new Promise<never>((_resolve, reject) => {
          failCreation = reject;
        });
        const onError = (error: unknown) => {
          options.onError(error);
          failCreation(error instanceof Error ? error : new Error(String(error).replace(/^Error: /, "")));
        };
        const handoff: CoreHandoff = { quillframeEngineCore: core };
        const created = recordingSpawnedWorkers(
          () =>
            createWorker(language, OEM.LSTM_ONLY, {
              workerPath: absolute(OCR_ASSET_PATHS.workerScript),
              corePath: absolute(OCR_ASSET_PATHS.core),
              ...(options.langPath === undefined ? { langPath: OCR_REMOTE_TESSDATA, gzip: false } : { langPath: absolute(options.langPath), gzip: true }),
              workerBlobURL: false,
              cacheMethod: "none",
              errorHandler: onError,
              ...(engineOptions.logger === undefined ? {} : { logger: engineOptions.logger }),
            }),
          spawned,
          (worker) => worker.postMessage(handoff),
        );
        return Promise.race([created, failed]).then(wrap);
      };
      return {
        ready: start(),
        kill: () => {
          stopped = true;
          for (const worker of spawned) worker.terminate();
        },
      };
    },
  };
}

export const tesseractEngine: OcrEngine = createTesseractEngine();
