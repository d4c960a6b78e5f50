import type { EngineWorker, OcrEngine } from "./ocrEngine";

/**
 * The page's engine runs its first job slowly: the web view starts the compiled core in its
 * baseline tiers and optimises the hot code only as it runs. The optimised code lives in the
 * compiled core the page keeps, so a small job in a worker of its own, run while the user looks
 * at a fresh image, makes the user's first job as fast as the later ones. The warm-up reads a
 * small picture of text from the local language data only (it never falls back to the remote
 * one), ends its worker afterwards like every job, and gives way at once to a real job.
 */
export type WarmUpState = "idle" | "waiting" | "running" | "done" | "cancelled" | "failed";

export interface OcrWarmUpDeps {
  readonly engine: OcrEngine;
  readonly language: string;
  /** Where the local language data is served. */
  readonly tessdataPath: string;
  /** Draws the small image of text the warm-up reads. */
  readonly sampleImage: () => Promise<string>;
  /** Runs `task` once the page is quiet; returns what calls it off. */
  readonly whenIdle: (task: () => void) => () => void;
  readonly breadcrumb: (event: string, detail?: string) => void;
  /**
   * Readings of the sample in one warm-up: at least `minReadings`, then until a reading is no
   * faster than the fastest before it, at most `maxReadings`.
   */
  readonly minReadings?: number;
  readonly maxReadings?: number;
  /** A warm-up still running by then is taken as stuck and ended. */
  readonly limitMs?: number;
  readonly now?: () => number;
  readonly onState?: (state: WarmUpState) => void;
  /**
   * Whether this profile has read text before. The warm-up costs seconds of processor time, so it
   * runs only for people who use recognition; without this it always runs.
   */
  readonly usedBefore?: () => boolean;
  /** Remembers that a job read its image. */
  readonly noteUsed?: () => void;
}

export interface OcrWarmUp {
  /**
   * Starts compiling the engine's core and asks for a warm-up at the next quiet moment, unless
   * the engine is warm, a job runs, one is already asked for, an earlier one failed, or the
   * profile has never read text.
   */
  schedule(): void;
  /** A real job starts: a pending or running warm-up ends at once. */
  jobStarted(): void;
  /** A real job ended; one that read its image leaves the engine warm. */
  jobFinished(completed: boolean): void;
  state(): WarmUpState;
}

export const WARM_UP_MIN_READINGS = 3;
export const WARM_UP_MAX_READINGS = 6;
export const WARM_UP_LIMIT_MS = 120_000;
/** A reading that takes more than this share of the fastest before it no longer counts as faster. */
const STILL_FALLING = 0.9;

class WarmUpEnded extends Error {}

export function createOcrWarmUp(deps: OcrWarmUpDeps): OcrWarmUp {
  const minReadings = deps.minReadings ?? WARM_UP_MIN_READINGS;
  const maxReadings = deps.maxReadings ?? WARM_UP_MAX_READINGS;
  const limitMs = deps.limitMs ?? WARM_UP_LIMIT_MS;
  const now = deps.now ?? (() => performance.now());
  let state: WarmUpState = "idle";
  let activeJobs = 0;
  // Each warm-up has its own number; a step of an ended one finds a newer number and stops.
  let generation = 0;
  let stop: () => void = () => undefined;

  const enter = (next: WarmUpState) => {
    state = next;
    deps.onState?.(next);
  };

  async function readSample(own: number): Promise<number> {
    let worker: EngineWorker | null = null;
    let kill: () => void = () => undefined;
    const endWorker = () => {
      worker?.terminate();
      kill();
    };
    // Ending is synchronous: the worker is gone before a real job creates its own.
    const ended = new Promise<never>((_resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`warm-up took longer than ${Math.round(limitMs / 1000)} s`)), limitMs);
      stop = () => {
        clearTimeout(timer);
        endWorker();
        reject(new WarmUpEnded());
      };
    });
    ended.catch(() => undefined);
    const guarded = <T>(step: Promise<T>) => Promise.race([step, ended]);
    try {
      const sample = await guarded(deps.sampleImage());
      if (own !== generation) throw new WarmUpEnded();
      const pending = deps.engine.createWorker(deps.language, { langPath: deps.tessdataPath, onError: () => undefined });
      kill = pending.kill;
      worker = await guarded(pending.ready);
      let readings = 0;
      let fastest = Infinity;
      while (readings < maxReadings) {
        const started = now();
        await guarded(worker.recognize(sample));
        readings += 1;
        const took = now() - started;
        if (readings >= minReadings && took > STILL_FALLING * fastest) break;
        fastest = Math.min(fastest, took);
      }
      return readings;
    } finally {
      stop();
      stop = () => undefined;
    }
  }

  async function run(own: number): Promise<void> {
    const started = now();
    enter("running");
    deps.breadcrumb("ocr.warmup.start");
    try {
      const readings = await readSample(own);
      if (own !== generation) return;
      deps.breadcrumb("ocr.warmup.done", `readings=${readings} ms=${Math.round(now() - started)}`);
      enter("done");
    } catch (error) {
      if (own !== generation || error instanceof WarmUpEnded) return;
      deps.breadcrumb("ocr.warmup.fail", error instanceof Error ? error.message.slice(0, 100) : "unknown");
      enter("failed");
    }
  }

  function cancel(): void {
    generation += 1;
    if (state === "waiting" || state === "running") {
      deps.breadcrumb("ocr.warmup.cancel");
      enter("cancelled");
    }
    stop();
  }

  return {
    schedule() {
      if (activeJobs > 0 || state === "waiting" || state === "running" || state === "done" || state === "failed") return;
      if (deps.usedBefore?.() === false) return;
      const own = ++generation;
      enter("waiting");
      // The core's compilation runs off the page's thread; the first job, warm-up or real, needs it.
      deps.engine.precompile?.();
      stop = deps.whenIdle(() => {
        if (own !== generation || activeJobs > 0) return;
        void run(own);
      });
    },
    jobStarted() {
      activeJobs += 1;
      cancel();
    },
    jobFinished(completed) {
      activeJobs = Math.max(0, activeJobs - 1);
      if (completed) deps.noteUsed?.();
      if (completed && state !== "done") enter("done");
    },
    state: () => state,
  };
}
