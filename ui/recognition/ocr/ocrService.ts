import { fail, failWith, ok, type MessageRecord, type Result } from "../../services/result";
import { recognitionFromPage } from "./engineTokens";
import type { EngineWorker, OcrEngine } from "./ocrEngine";
import type { OcrRecognition } from "./ocrToken";

export const OCR_CANCELLED = "OCR cancelled";
export const DEFAULT_OCR_LANGUAGE = "Latin";
/** A worker that is not ready by then is taken as broken: a bad asset can stall creation silently. */
export const WORKER_CREATION_LIMIT_MS = 60_000;

export interface RecognizeOptions {
  /** Forbids the engine's remote language data when the local model cannot be loaded. */
  readonly localOnly?: boolean;
}

export interface OcrServiceDeps {
  readonly engine: OcrEngine;
  readonly prepareImage: (source: string) => Promise<Result<string>>;
  readonly breadcrumb: (event: string, detail?: string) => void;
  /** Where the local language data is served. */
  readonly tessdataPath: string;
  readonly creationLimitMs?: number;
}

export interface OcrService {
  recognize(image: string, language?: string, signal?: AbortSignal, options?: RecognizeOptions): Promise<Result<OcrRecognition>>;
  recognizeText(image: string, language?: string, signal?: AbortSignal, options?: RecognizeOptions): Promise<Result<string>>;
}

class Cancelled extends Error {
  override readonly name = "AbortError";
}

/** Rejects with `Cancelled` once the signal fires, so no await outlives a stop. */
function untilAborted(signal: AbortSignal | undefined): Promise<never> {
  return new Promise((_resolve, reject) => {
    if (signal === undefined) return;
    if (signal.aborted) reject(new Cancelled());
    else signal.addEventListener("abort", () => reject(new Cancelled()), { once: true });
  });
}

function timeLimit(ms: number): { promise: Promise<never>; clear: () => void } {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const promise = new Promise<never>((_resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`OCR worker did not start within ${Math.round(ms / 1000)} s`)), ms);
  });
  return { promise, clear: () => clearTimeout(timer) };
}

const errorMessage = (error: unknown): string | null =>
  error instanceof Error && error.message !== "" ? error.message : typeof error === "string" && error !== "" ? error : null;

const errorName = (error: unknown): string => (error instanceof Error && error.name !== "" ? error.name : "unknown");

export function createOcrService(deps: OcrServiceDeps): OcrService {
  const limitMs = deps.creationLimitMs ?? WORKER_CREATION_LIMIT_MS;

  async function recognize(image: string, language = DEFAULT_OCR_LANGUAGE, signal?: AbortSignal, options: RecognizeOptions = {}): Promise<Result<OcrRecognition>> {
    if (image === "") return fail("errors.image_source_is_required_for_ocr");
    if (signal?.aborted === true) return fail(OCR_CANCELLED);
    const localOnly = options.localOnly === true;
    const isAborted = () => signal?.aborted === true;
    const aborted = untilAborted(signal);
    aborted.catch(() => undefined);
    const current: { kill: (() => void) | null } = { kill: null };
    let worker: EngineWorker | null = null;
    const onAbort = () => {
      deps.breadcrumb("ocr.worker.abort");
      current.kill?.();
    };
    signal?.addEventListener("abort", onAbort);

    const startWorker = async (langPath: string | undefined): Promise<EngineWorker> => {
      const pending = deps.engine.createWorker(language, {
        ...(langPath === undefined ? {} : { langPath }),
        onError: (error) => deps.breadcrumb("ocr.worker.error", (errorMessage(error) ?? "unknown").slice(0, 100)),
      });
      current.kill = pending.kill;
      const limit = timeLimit(limitMs);
      try {
        return await Promise.race([pending.ready, aborted, limit.promise]);
      } catch (error) {
        pending.kill();
        throw error;
      } finally {
        limit.clear();
      }
    };

    try {
      const prepared = await Promise.race([deps.prepareImage(image), aborted]);
      if (!prepared.ok) return prepared;
      deps.breadcrumb("ocr.worker.create", `lang=${language} localOnly=${String(localOnly)}`);
      try {
        worker = await startWorker(deps.tessdataPath);
        deps.breadcrumb("ocr.worker.ready", "local-tessdata");
      } catch (error) {
        if (error instanceof Cancelled) throw error;
        deps.breadcrumb("ocr.worker.local_fail");
        if (localOnly) {
          const message = errorMessage(error);
          return error instanceof Error && message !== null
            ? fail(`Local OCR models unavailable: ${message}`)
            : fail("Local OCR models unavailable (local-only mode blocks network fallback)");
        }
        deps.breadcrumb("ocr.worker.create", "cdn-lang-fallback");
        worker = await startWorker(undefined);
        deps.breadcrumb("ocr.worker.ready", "cdn-lang");
      }
      deps.breadcrumb("ocr.recognize.begin");
      const page = await Promise.race([worker.recognize(prepared.data), aborted]);
      deps.breadcrumb("ocr.recognize.end");
      if (isAborted()) return fail(OCR_CANCELLED);
      return ok(recognitionFromPage(page));
    } catch (error) {
      deps.breadcrumb("ocr.exception", errorName(error));
      if (isAborted() || error instanceof Cancelled || errorName(error) === "AbortError") return fail(OCR_CANCELLED);
      const message: MessageRecord = { key: errorMessage(error) ?? "OCR failed" };
      return failWith(message);
    } finally {
      signal?.removeEventListener("abort", onAbort);
      if (worker !== null) {
        deps.breadcrumb("ocr.worker.terminate");
        try {
          worker.terminate();
        } catch {
          // The worker is gone either way.
        }
      }
      current.kill?.();
    }
  }

  return {
    recognize,
    async recognizeText(image, language, signal, options) {
      const result = await recognize(image, language, signal, options);
      return result.ok ? ok(result.data.text) : result;
    },
  };
}
