// Bench entry run in the app's page: how much a warm-up of a given size buys. Each trial compiles
// a core of its own (a cold engine, as a fresh page has), optionally warms it with the page's
// warm-up over a sample of `lines` lines read at most `maxReadings` times, then times the first
// and the second job on the fixture, each in a fresh worker as the app runs them.
import { compileWasmFromUrl, createEngineCoreCache } from "../../ui/recognition/ocr/engineCore";
import type { EngineWorker, OcrEngine } from "../../ui/recognition/ocr/ocrEngine";
import { createOcrWarmUp } from "../../ui/recognition/ocr/ocrWarmUp";
import { createTesseractEngine, OCR_ASSET_PATHS } from "../../ui/recognition/ocr/tesseractEngine";
import { drawWarmUpSample, warmUpSampleLines } from "../../ui/recognition/ocr/warmUpSample";

export interface WarmUpTrial {
  readonly warmUpMs: number;
  readonly readingsMs: readonly number[];
  readonly firstMs: number;
  readonly secondMs: number;
}

const absolute = (path: string) => new URL(path, location.href).href;

async function job(engine: OcrEngine, image: string): Promise<number> {
  const started = performance.now();
  const worker = await engine.createWorker("Latin", { langPath: OCR_ASSET_PATHS.tessdata, onError: () => undefined }).ready;
  try {
    await worker.recognize(image);
  } finally {
    worker.terminate();
  }
  return performance.now() - started;
}

/** The engine with every reading of its workers timed. */
function timedEngine(engine: OcrEngine, readings: number[]): OcrEngine {
  return {
    createWorker(language, options) {
      const pending = engine.createWorker(language, options);
      const ready = pending.ready.then(
        (worker): EngineWorker => ({
          recognize: async (image) => {
            const started = performance.now();
            const page = await worker.recognize(image);
            readings.push(performance.now() - started);
            return page;
          },
          terminate: () => worker.terminate(),
        }),
      );
      return { ready, kill: pending.kill };
    },
  };
}

async function trial(dataUrl: string, lines: number, maxReadings: number, width: number): Promise<WarmUpTrial> {
  const engine = createTesseractEngine({ core: createEngineCoreCache(absolute(OCR_ASSET_PATHS.core), compileWasmFromUrl) });
  const readingsMs: number[] = [];
  const started = performance.now();
  if (lines > 0) {
    const sample = warmUpSampleLines().slice(0, lines);
    await new Promise<void>((resolve, reject) => {
      const warmUp = createOcrWarmUp({
        engine: timedEngine(engine, readingsMs),
        language: "Latin",
        tessdataPath: OCR_ASSET_PATHS.tessdata,
        sampleImage: () => drawWarmUpSample(sample, width),
        whenIdle: (task) => {
          task();
          return () => undefined;
        },
        breadcrumb: () => undefined,
        maxReadings,
        onState: (state) => {
          if (state === "done") resolve();
          if (state === "failed" || state === "cancelled") reject(new Error(`warm-up ${state}`));
        },
      });
      warmUp.schedule();
    });
  }
  const warmUpMs = performance.now() - started;
  const firstMs = await job(engine, dataUrl);
  const secondMs = await job(engine, dataUrl);
  return { warmUpMs, readingsMs, firstMs, secondMs };
}

Object.assign(window, { quillframeOcrWarmUpTrial: { trial } });
