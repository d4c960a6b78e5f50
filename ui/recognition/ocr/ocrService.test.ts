import { describe, expect, it } from "vitest";
import { ok } from "../../services/result";
import type { EnginePage, EngineWorker, EngineWorkerOptions, OcrEngine } from "./ocrEngine";
import { createOcrService } from "./ocrService";

const PAGE: EnginePage = {
  text: "Hello world\n",
  blocks: [
    {
      paragraphs: [
        {
          lines: [
            {
              words: [
                { text: "Hello", bbox: { x0: 1, y0: 2, x1: 30, y1: 12 } },
                { text: "", bbox: { x0: 31, y0: 2, x1: 33, y1: 12 } },
                { text: "lost", bbox: null },
                { text: "world", bbox: { x0: 40, y0: 2, x1: 70, y1: 12 } },
              ],
            },
          ],
        },
      ],
    },
  ],
};

interface FakeWorkerRecord {
  readonly langPath: string | undefined;
  killed: boolean;
  terminated: boolean;
}

/**
 * An engine whose workers become ready (or fail, or never answer) as each test says, and that
 * records which language-data location each worker was given and whether it was ended.
 */
function fakeEngine(plan: (options: EngineWorkerOptions) => "ready" | "fail" | "hang" | "fail-plain", page: EnginePage | "hang" = PAGE) {
  const workers: FakeWorkerRecord[] = [];
  const engine: OcrEngine = {
    createWorker(_language, options) {
      const record: FakeWorkerRecord = { langPath: options.langPath, killed: false, terminated: false };
      workers.push(record);
      const worker: EngineWorker = {
        recognize: () => (page === "hang" ? new Promise(() => undefined) : Promise.resolve(page)),
        terminate: () => {
          record.terminated = true;
        },
      };
      const outcome = plan(options);
      const ready =
        outcome === "ready"
          ? Promise.resolve(worker)
          : outcome === "fail"
            ? Promise.reject(new Error("Network error while fetching /tessdata/Latin.traineddata.gz"))
            : outcome === "fail-plain"
              ? Promise.reject("no data")
              : new Promise<EngineWorker>(() => undefined);
      return {
        ready,
        kill: () => {
          record.killed = true;
        },
      };
    },
  };
  return { engine, workers };
}

function service(engine: OcrEngine, creationLimitMs = 5_000) {
  const crumbs: string[] = [];
  const ocr = createOcrService({
    engine,
    prepareImage: (source) => Promise.resolve(ok(source)),
    breadcrumb: (event, detail) => crumbs.push(detail === undefined ? event : `${event} ${detail}`),
    tessdataPath: "/tessdata",
    creationLimitMs,
  });
  return { ocr, crumbs };
}

const IMAGE = "data:image/png;base64,AAAA";

describe("recognize", () => {
  it("keeps the words that have a text and a box, with the engine's text, and ends its worker", async () => {
    const { engine, workers } = fakeEngine(() => "ready");
    const { ocr, crumbs } = service(engine);
    const result = await ocr.recognize(IMAGE);
    expect(result).toEqual({
      ok: true,
      data: {
        text: "Hello world\n",
        tokens: [
          { text: "Hello", bbox: { x0: 1, y0: 2, x1: 30, y1: 12 } },
          { text: "world", bbox: { x0: 40, y0: 2, x1: 70, y1: 12 } },
        ],
      },
    });
    expect(workers).toEqual([{ langPath: "/tessdata", killed: true, terminated: true }]);
    expect(crumbs).toEqual([
      "ocr.worker.create lang=Latin localOnly=false",
      "ocr.worker.ready local-tessdata",
      "ocr.recognize.begin",
      "ocr.recognize.end",
      "ocr.worker.terminate",
    ]);
  });

  it.each([
    ["an error object", "fail" as const, "Local OCR models unavailable: Network error while fetching /tessdata/Latin.traineddata.gz"],
    ["a failure without an error object", "fail-plain" as const, "Local OCR models unavailable (local-only mode blocks network fallback)"],
  ])("in local-only mode fails on %s and never asks for remote data", async (_name, outcome, message) => {
    const { engine, workers } = fakeEngine(() => outcome);
    const { ocr } = service(engine);
    const result = await ocr.recognize(IMAGE, "Latin", undefined, { localOnly: true });
    expect(result).toEqual({ ok: false, error: { key: message } });
    expect(workers.map((worker) => worker.langPath)).toEqual(["/tessdata"]);
  });

  it("falls back to the engine's remote data outside local-only mode", async () => {
    const { engine, workers } = fakeEngine((options) => (options.langPath === undefined ? "ready" : "fail"));
    const { ocr, crumbs } = service(engine);
    const result = await ocr.recognizeText(IMAGE);
    expect(result).toEqual({ ok: true, data: "Hello world\n" });
    expect(workers.map((worker) => worker.langPath)).toEqual(["/tessdata", undefined]);
    expect(crumbs).toContain("ocr.worker.local_fail");
    expect(crumbs).toContain("ocr.worker.ready cdn-lang");
  });

  it("gives up on a worker that never becomes ready and ends it", async () => {
    const { engine, workers } = fakeEngine(() => "hang");
    const { ocr } = service(engine, 20);
    const result = await ocr.recognize(IMAGE, "Latin", undefined, { localOnly: true });
    expect(result).toEqual({ ok: false, error: { key: "Local OCR models unavailable: OCR worker did not start within 0 s" } });
    expect(workers).toEqual([{ langPath: "/tessdata", killed: true, terminated: false }]);
  });

  it.each([
    ["while the worker is created", "hang" as const, PAGE],
    ["while the image is recognised", "ready" as const, "hang" as const],
  ])("stops at once when cancelled %s, ending the worker", async (_name, outcome, page) => {
    const { engine, workers } = fakeEngine(() => outcome, page);
    const { ocr, crumbs } = service(engine);
    const controller = new AbortController();
    const pending = ocr.recognize(IMAGE, "Latin", controller.signal);
    await new Promise((resolve) => setTimeout(resolve, 5));
    controller.abort();
    expect(await pending).toEqual({ ok: false, error: { key: "OCR cancelled" } });
    expect(workers).toHaveLength(1);
    expect(workers[0]?.killed).toBe(true);
    expect(crumbs).toContain("ocr.worker.abort");
  });

  it.each([
    ["no image", "", undefined, "errors.image_source_is_required_for_ocr"],
    ["a signal already cancelled", IMAGE, AbortSignal.abort(), "OCR cancelled"],
  ])("refuses %s without starting the engine", async (_name, image, signal, key) => {
    const { engine, workers } = fakeEngine(() => "ready");
    const { ocr } = service(engine);
    expect(await ocr.recognize(image, "Latin", signal)).toEqual({ ok: false, error: { key } });
    expect(workers).toHaveLength(0);
  });
});
