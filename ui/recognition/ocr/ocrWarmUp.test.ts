import { describe, expect, it } from "vitest";
import { ok } from "../../services/result";
import type { EnginePage, EngineWorker, EngineWorkerOptions, OcrEngine } from "./ocrEngine";
import { createOcrService } from "./ocrService";
import { createOcrWarmUp, type OcrWarmUpDeps, type WarmUpState } from "./ocrWarmUp";
import { withWarmUp } from "./warmingOcrService";

const PAGE: EnginePage = { text: "Hello\n", blocks: [{ paragraphs: [{ lines: [{ words: [{ text: "Hello", bbox: { x0: 0, y0: 0, x1: 9, y1: 9 } }] }] }] }] };
const SAMPLE = "data:image/png;base64,U0FNUExF";

interface WorkerRecord {
  readonly options: EngineWorkerOptions;
  readonly images: string[];
  killed: boolean;
  terminated: boolean;
}

type Step = "ready" | "fail" | "hang";

/** An engine whose workers start and read as the test says; each reading advances the clock by the next duration. */
function fakeEngine(plan: { create?: Step; read?: Step; durations?: number[] } = {}) {
  const workers: WorkerRecord[] = [];
  const clock = { ms: 0 };
  const durations = [...(plan.durations ?? [])];
  let precompiled = 0;
  const settle = <T>(step: Step, value: T): Promise<T> =>
    step === "ready" ? Promise.resolve(value) : step === "fail" ? Promise.reject(new Error("no model")) : new Promise<T>(() => undefined);
  const engine: OcrEngine = {
    precompile: () => {
      precompiled += 1;
    },
    createWorker(_language, options) {
      const record: WorkerRecord = { options, images: [], killed: false, terminated: false };
      workers.push(record);
      const worker: EngineWorker = {
        recognize: (image) => {
          record.images.push(image);
          clock.ms += durations.shift() ?? 1;
          return settle(plan.read ?? "ready", PAGE);
        },
        terminate: () => {
          record.terminated = true;
        },
      };
      return {
        ready: settle(plan.create ?? "ready", worker),
        kill: () => {
          record.killed = true;
        },
      };
    },
  };
  return { engine, workers, clock, precompiled: () => precompiled };
}

/** The warm-up over a fake engine, with the quiet moment fired by hand. */
function warmUpOver(fake: ReturnType<typeof fakeEngine>, limitMs = 5_000, extra: Partial<OcrWarmUpDeps> = {}) {
  const crumbs: string[] = [];
  const states: WarmUpState[] = [];
  const idle: { task: (() => void) | null; calledOff: number } = { task: null, calledOff: 0 };
  const warmUp = createOcrWarmUp({
    engine: fake.engine,
    language: "Latin",
    tessdataPath: "/tessdata",
    sampleImage: () => Promise.resolve(SAMPLE),
    whenIdle: (task) => {
      idle.task = task;
      return () => {
        idle.calledOff += 1;
      };
    },
    breadcrumb: (event, detail) => crumbs.push(detail === undefined ? event : `${event} ${detail}`),
    limitMs,
    now: () => fake.clock.ms,
    onState: (state) => states.push(state),
    ...extra,
  });
  const settled = (state: WarmUpState) => waitUntil(() => warmUp.state() === state);
  return { warmUp, crumbs, states, idle, settled };
}

async function waitUntil(condition: () => boolean): Promise<void> {
  for (let turn = 0; turn < 200 && !condition(); turn += 1) await new Promise((resolve) => setTimeout(resolve, 1));
  expect(condition()).toBe(true);
}

describe("the OCR warm-up", () => {
  it.each([
    ["until a reading is no faster than the fastest before it", [900, 300, 290], 3],
    ["at least three times, even past a slower second reading", [300, 400, 280, 100], 3],
    ["at most six times", [900, 400, 200, 100, 50, 25, 12], 6],
  ])("reads the sample %s, from the local data only, then ends its worker and stays done", async (_name, durations, readings) => {
    const fake = fakeEngine({ durations });
    const { warmUp, crumbs, idle, settled } = warmUpOver(fake);
    warmUp.schedule();
    expect(warmUp.state()).toBe("waiting");
    expect(fake.precompiled()).toBe(1);
    expect(fake.workers).toHaveLength(0);
    idle.task?.();
    await settled("done");
    expect(fake.workers).toHaveLength(1);
    expect(fake.workers[0]).toMatchObject({ options: { langPath: "/tessdata" }, images: Array<string>(readings).fill(SAMPLE), terminated: true });
    expect(crumbs).toEqual(["ocr.warmup.start", `ocr.warmup.done readings=${readings} ms=${durations.slice(0, readings).reduce((a, b) => a + b, 0)}`]);
    warmUp.schedule();
    expect(warmUp.state()).toBe("done");
    expect(fake.precompiled()).toBe(1);
  });

  it("is called off by a real job while it waits, and asked for again by the next load when that job did not finish", async () => {
    const fake = fakeEngine();
    const { warmUp, idle, crumbs, settled } = warmUpOver(fake);
    warmUp.schedule();
    const firstTask = idle.task;
    warmUp.jobStarted();
    expect(warmUp.state()).toBe("cancelled");
    expect(idle.calledOff).toBe(1);
    firstTask?.(); // a quiet moment that fires all the same starts nothing
    warmUp.schedule(); // a load while the job runs
    expect(warmUp.state()).toBe("cancelled");
    warmUp.jobFinished(false);
    warmUp.schedule();
    expect(warmUp.state()).toBe("waiting");
    idle.task?.();
    await settled("done");
    expect(fake.workers).toHaveLength(1);
    expect(crumbs.filter((crumb) => crumb === "ocr.warmup.cancel")).toHaveLength(1);
  });

  it("stays idle for a profile that has never read text, and remembers only jobs that read their image", () => {
    const fake = fakeEngine();
    let used = false;
    const noted: string[] = [];
    const { warmUp, idle } = warmUpOver(fake, 5_000, { usedBefore: () => used, noteUsed: () => noted.push("used") });
    warmUp.schedule();
    expect(warmUp.state()).toBe("idle");
    expect(idle.task).toBeNull();
    expect(fake.precompiled()).toBe(0);
    warmUp.jobStarted();
    warmUp.jobFinished(false);
    expect(noted).toEqual([]);
    warmUp.schedule();
    expect(warmUp.state()).toBe("idle");
    used = true;
    warmUp.schedule();
    expect(warmUp.state()).toBe("waiting");
    expect(fake.precompiled()).toBe(1);
    warmUp.jobStarted();
    warmUp.jobFinished(true);
    expect(noted).toEqual(["used"]);
  });

  it("needs no warm-up once a real job has read its image", () => {
    const fake = fakeEngine();
    const { warmUp, idle } = warmUpOver(fake);
    warmUp.jobStarted();
    warmUp.jobFinished(true);
    warmUp.schedule();
    expect(warmUp.state()).toBe("done");
    expect(idle.task).toBeNull();
    expect(fake.precompiled()).toBe(0);
  });

  it.each([
    ["while its worker starts", { create: "hang" as const }, 0],
    ["while it reads the sample", { read: "hang" as const }, 1],
  ])("ends its worker at once when a real job starts %s", async (_name, plan: { create?: Step; read?: Step }, readings) => {
    const fake = fakeEngine(plan);
    const { warmUp, idle, states } = warmUpOver(fake);
    warmUp.schedule();
    idle.task?.();
    await waitUntil(() => fake.workers.length === 1 && fake.workers[0]?.images.length === readings);
    warmUp.jobStarted();
    expect(fake.workers[0]?.killed).toBe(true);
    expect(warmUp.state()).toBe("cancelled");
    await new Promise((resolve) => setTimeout(resolve, 5));
    expect(states).toEqual(["waiting", "running", "cancelled"]);
  });

  it.each([
    ["a worker that fails to start", { create: "fail" as const }, "ocr.warmup.fail no model"],
    ["a worker that never starts", { create: "hang" as const }, "ocr.warmup.fail warm-up took longer than 0 s"],
  ])("gives up for good on %s, never asking for remote data", async (_name, plan, crumb) => {
    const fake = fakeEngine(plan);
    const { warmUp, idle, crumbs, settled } = warmUpOver(fake, 20);
    warmUp.schedule();
    idle.task?.();
    await settled("failed");
    expect(crumbs).toContain(crumb);
    expect(fake.workers.map((worker) => [worker.options.langPath, worker.killed])).toEqual([["/tessdata", true]]);
    warmUp.schedule();
    expect(warmUp.state()).toBe("failed");
    expect(fake.workers).toHaveLength(1);
  });
});

describe("the OCR service with the warm-up", () => {
  it("ends the warm-up's worker before its own starts, and the job's result makes the engine warm", async () => {
    const fake = fakeEngine({ read: "ready" });
    const { warmUp, idle } = warmUpOver(fake);
    const service = withWarmUp(
      createOcrService({ engine: fake.engine, prepareImage: (source) => Promise.resolve(ok(source)), breadcrumb: () => undefined, tessdataPath: "/tessdata" }),
      warmUp,
    );
    // The warm-up's worker never starts, so only the job can end it.
    let release: () => void = () => undefined;
    const slowStart = fake.engine.createWorker.bind(fake.engine);
    fake.engine.createWorker = (language, options) => {
      const pending = slowStart(language, options);
      if (fake.workers.length > 1) return pending;
      return { ready: new Promise((resolve) => (release = () => void pending.ready.then(resolve))), kill: pending.kill };
    };
    warmUp.schedule();
    idle.task?.();
    await waitUntil(() => fake.workers.length === 1);
    const result = await service.recognize("data:image/png;base64,AAAA");
    expect(result.ok).toBe(true);
    expect(fake.workers.map((worker) => worker.killed)).toEqual([true, true]);
    expect(fake.workers[1]?.images).toEqual(["data:image/png;base64,AAAA"]);
    expect(warmUp.state()).toBe("done");
    release();
    await new Promise((resolve) => setTimeout(resolve, 5));
    expect(fake.workers[0]?.images).toEqual([]);
  });

  it("leaves the warm-up to the next load when the job fails", async () => {
    const fake = fakeEngine({ create: "fail" });
    const { warmUp } = warmUpOver(fake);
    const service = withWarmUp(
      createOcrService({ engine: fake.engine, prepareImage: (source) => Promise.resolve(ok(source)), breadcrumb: () => undefined, tessdataPath: "/tessdata" }),
      warmUp,
    );
    expect((await service.recognize("data:image/png;base64,AAAA", "Latin", undefined, { localOnly: true })).ok).toBe(false);
    warmUp.schedule();
    expect(warmUp.state()).toBe("waiting");
  });
});
