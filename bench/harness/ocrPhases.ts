// Bench entry run in the app's page: where the time of one recognition goes. The app's own engine
// (fresh worker, embedded assets) is driven with the engine's progress reports stamped as they
// reach the page, which splits a job into core compile, worker start, core start, model fetch,
// model inflate, model init, image hand-over, recognition and result transfer. A second
// recognition in the same worker shows what a warm engine costs.
import type { LoggerMessage } from "tesseract.js";
import { relaxedSimd, simd } from "wasm-feature-detect";
import { compileWasmFromUrl, createEngineCoreCache, type EngineCore } from "../../ui/recognition/ocr/engineCore";
import { createTesseractEngine, OCR_ASSET_PATHS } from "../../ui/recognition/ocr/tesseractEngine";

export interface OcrPhases {
  /** Phase name to milliseconds, in the order they run. */
  readonly phases: readonly (readonly [string, number])[];
  readonly core: string;
  readonly readyMs: number;
  readonly firstMs: number;
  readonly secondMs: number;
  readonly words: number;
}

interface Mark {
  readonly status: string;
  readonly progress: number;
  readonly at: number;
}

const absolute = (path: string) => new URL(path, location.href).href;
const sharedCore = createEngineCoreCache(absolute(OCR_ASSET_PATHS.core), compileWasmFromUrl);

async function features(): Promise<{ simd: boolean; relaxedSimd: boolean }> {
  return { simd: await simd(), relaxedSimd: await relaxedSimd() };
}

function firstAt(marks: readonly Mark[], status: string, progress: number): number | null {
  return marks.find((mark) => mark.status === status && mark.progress >= progress)?.at ?? null;
}

function lastAt(marks: readonly Mark[], status: string): number | null {
  return marks.filter((mark) => mark.status === status).at(-1)?.at ?? null;
}

/** Consecutive differences of the named instants; an instant that never came is left out. */
function spans(instants: readonly (readonly [string, number | null])[]): [string, number][] {
  const known = instants.filter((entry): entry is readonly [string, number] => entry[1] !== null);
  return known.slice(1).map(([name, at], index) => [name, at - (known[index]?.[1] ?? at)]);
}

/**
 * One job's phases. `coreMode` "shared" uses the page's compiled core as the app does (compiled
 * by the first job, reused by the rest); "fresh" compiles the core again for this job, which is
 * what every job paid when each worker compiled its own.
 */
async function phases(dataUrl: string, coreMode: "shared" | "fresh"): Promise<OcrPhases> {
  const marks: Mark[] = [];
  const instants: [string, number][] = [];
  const stamp = (name: string) => instants.push([name, performance.now()]);
  const ownCore = createEngineCoreCache(absolute(OCR_ASSET_PATHS.core), compileWasmFromUrl);
  let compiled: EngineCore | null = null;
  const engine = createTesseractEngine({
    core: async () => {
      compiled = await (coreMode === "shared" ? sharedCore() : ownCore());
      stamp("core compile (page)");
      return compiled;
    },
    logger: (message: LoggerMessage) => marks.push({ status: message.status, progress: message.progress, at: performance.now() }),
  });
  const started = performance.now();
  const pending = engine.createWorker("Latin", { langPath: OCR_ASSET_PATHS.tessdata, onError: () => undefined });
  const worker = await pending.ready;
  try {
    const ready = performance.now();
    const loadMarks = marks.splice(0);
    const first = await worker.recognize(dataUrl);
    const firstDone = performance.now();
    const recognizeMarks = marks.splice(0);
    await worker.recognize(dataUrl);
    const secondDone = performance.now();
    const words = (first.blocks ?? []).flatMap((block) => (block.paragraphs ?? []).flatMap((paragraph) => (paragraph.lines ?? []).flatMap((line) => line.words ?? []))).length;
    const load = spans([
      ["start", started],
      ...instants,
      ["worker script + core script", firstAt(loadMarks, "initializing tesseract", 0)],
      ["core instantiate + start", firstAt(loadMarks, "initializing tesseract", 1)],
      ["model fetch", firstAt(loadMarks, "loading language traineddata", 0.5)],
      ["model inflate + write", firstAt(loadMarks, "loading language traineddata", 1)],
      ["model init", firstAt(loadMarks, "initializing api", 1)],
      ["ready hand-over", ready],
    ]);
    const recognition = spans([
      ["ready", ready],
      ["image hand-over + decode + layout", firstAt(recognizeMarks, "recognizing text", 0)],
      ["recognition", lastAt(recognizeMarks, "recognizing text")],
      ["result dump + transfer", firstDone],
    ]);
    const script = (compiled as EngineCore | null)?.script ?? "";
    return {
      phases: [...load, ...recognition],
      core: script.slice(script.lastIndexOf("/") + 1),
      readyMs: ready - started,
      firstMs: firstDone - ready,
      secondMs: secondDone - firstDone,
      words,
    };
  } finally {
    worker.terminate();
  }
}

Object.assign(window, { quillframeOcrPhases: { features, phases } });
