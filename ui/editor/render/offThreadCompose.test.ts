import { describe, expect, it, vi } from "vitest";
import { fail, ok, type Result } from "../../services/result";
import type { AnnotationLayer } from "../model/annotationLayer";
import { frameStyleService } from "../model/frameStyleService";
import type { ComposeRequest } from "./exportService";
import { createOffThreadCompose, framedPngRequest, type FramedPngReply, type FramedPngRequest, type FramedPngWorker } from "./offThreadCompose";

/** A worker that records what it is sent and answers when the test says so. */
class FakeWorker implements FramedPngWorker {
  onmessage: ((event: MessageEvent<FramedPngReply>) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  readonly requests: FramedPngRequest[] = [];
  terminated = false;

  postMessage(request: FramedPngRequest): void {
    this.requests.push(request);
  }

  terminate(): void {
    this.terminated = true;
  }
}

const STYLE = frameStyleService.createDefault();
const REQUEST: ComposeRequest = { imageDataUrl: "blob:quillframe://app/1", imageNaturalWidth: 7680, imageNaturalHeight: 4320, frameStyle: STYLE, layers: [] };
const loadUrl = (url: string) => `load:${url}`;

describe("framedPngRequest", () => {
  it("hands the worker the screenshot's load URL, its size and the frame style", () => {
    expect(framedPngRequest(REQUEST, loadUrl)).toEqual({ imageUrl: "load:blob:quillframe://app/1", imageNaturalWidth: 7680, imageNaturalHeight: 4320, frameStyle: STYLE });
  });

  it.each<[string, Partial<ComposeRequest>]>([
    ["with layers", { layers: [{ id: "l1" } as unknown as AnnotationLayer] }],
    ["with a watermark", { frameStyle: { ...STYLE, showWatermark: true } }],
    ["without an image", { imageDataUrl: null }],
    ["without a size", { imageNaturalWidth: 0 }],
  ])("leaves an export %s to the page", (_name, change) => {
    expect(framedPngRequest({ ...REQUEST, ...change }, loadUrl)).toBeNull();
  });
});

describe("createOffThreadCompose", () => {
  function setUp(spawned: "worker" | "none" | "throws") {
    const workers: FakeWorker[] = [];
    const composeOnPage = vi.fn(async (): Promise<Result<string>> => ok("data:image/png;base64,PAGE"));
    const compose = createOffThreadCompose({
      spawn: () => {
        if (spawned === "throws") throw new Error("no workers here");
        if (spawned === "none") return null;
        const worker = new FakeWorker();
        workers.push(worker);
        return worker;
      },
      composeOnPage,
      loadUrl,
    });
    return { compose, workers, composeOnPage };
  }

  it("returns the worker's PNG, ends the worker and leaves the page idle", async () => {
    const { compose, workers, composeOnPage } = setUp("worker");
    const composed = compose(REQUEST);
    expect(workers[0]?.requests).toEqual([framedPngRequest(REQUEST, loadUrl)]);
    workers[0]?.onmessage?.({ data: ok("data:image/png;base64,WORKER") } as MessageEvent<FramedPngReply>);
    expect(await composed).toEqual(ok("data:image/png;base64,WORKER"));
    expect(workers[0]?.terminated).toBe(true);
    expect(composeOnPage).not.toHaveBeenCalled();
  });

  it.each<[string, (worker: FakeWorker) => void]>([
    ["fails", (worker) => worker.onmessage?.({ data: fail("errors.canvas_is_unavailable") } as MessageEvent<FramedPngReply>)],
    ["breaks down", (worker) => worker.onerror?.({ message: "SyntaxError" } as ErrorEvent)],
  ])("flattens on the page when the worker %s", async (_name, answer) => {
    const { compose, workers, composeOnPage } = setUp("worker");
    const composed = compose(REQUEST);
    if (workers[0] !== undefined) answer(workers[0]);
    expect(await composed).toEqual(ok("data:image/png;base64,PAGE"));
    expect(workers[0]?.terminated).toBe(true);
    expect(composeOnPage).toHaveBeenCalledWith(REQUEST);
  });

  it.each([
    ["no worker can be made", "none", REQUEST],
    ["making one throws", "throws", REQUEST],
    ["the export has layers", "worker", { ...REQUEST, layers: [{ id: "l1" } as unknown as AnnotationLayer] }],
  ] as const)("flattens on the page when %s", async (_name, spawned, request) => {
    const { compose, workers, composeOnPage } = setUp(spawned);
    expect(await compose(request)).toEqual(ok("data:image/png;base64,PAGE"));
    expect(workers).toEqual([]);
    expect(composeOnPage).toHaveBeenCalledWith(request);
  });
});
