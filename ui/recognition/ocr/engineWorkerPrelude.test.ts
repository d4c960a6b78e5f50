import { gzipSync } from "node:zlib";
import { describe, expect, it, vi } from "vitest";
import { coreFromModule, inflatingFetch, installCoreHandoff, isCoreHandoff, type PreludeScope } from "./engineWorkerPrelude";

const EMPTY_MODULE = new WebAssembly.Module(new Uint8Array([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00]));
/** A module that imports the function a.b, so instantiating it without imports fails. */
const IMPORTING_MODULE = new WebAssembly.Module(
  new Uint8Array([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x01, 0x04, 0x01, 0x60, 0x00, 0x00, 0x02, 0x07, 0x01, 0x01, 0x61, 0x01, 0x62, 0x00, 0x00]),
);

const handoff = (module: WebAssembly.Module = EMPTY_MODULE, script = "quillframe://app/tesseract/core/tesseract-core-simd-lstm.js") => ({
  quillframeEngineCore: { script, module },
});

describe("isCoreHandoff", () => {
  it.each([
    { name: "the page's core", data: handoff(), expected: true },
    { name: "an engine job", data: { workerId: "Worker-0", jobId: "Job-0", action: "load", payload: {} }, expected: false },
    { name: "a core without a module", data: { quillframeEngineCore: { script: "/core.js", module: {} } }, expected: false },
    { name: "a core without a script", data: { quillframeEngineCore: { module: EMPTY_MODULE } }, expected: false },
    { name: "null", data: null, expected: false },
    { name: "a string", data: "quillframeEngineCore", expected: false },
  ])("$name → $expected", ({ data, expected }) => {
    expect(isCoreHandoff(data)).toBe(expected);
  });
});

/** A worker scope whose core script defines `defines` as the engine's factory. */
function fakeScope(defines: PreludeScope["TesseractCore"]) {
  const listeners: ((event: MessageEvent<unknown>) => void)[] = [];
  const timers: (() => void)[] = [];
  const scope: PreludeScope & { imported: string[] } = {
    imported: [],
    addEventListener: (_type, listener) => listeners.push(listener),
    importScripts(...urls) {
      scope.imported.push(...urls);
      scope.TesseractCore = defines;
    },
    setTimeout: (handler) => timers.push(handler),
    fetch: () => Promise.reject(new Error("no network here")),
  };
  const deliver = (data: unknown) => {
    const event = { data, stopImmediatePropagation: vi.fn() } as unknown as MessageEvent<unknown>;
    for (const listener of listeners) listener(event);
    return event.stopImmediatePropagation as ReturnType<typeof vi.fn>;
  };
  return { scope, deliver, timers };
}

describe("installCoreHandoff", () => {
  it("loads the core's script and makes the engine instantiate the handed-over module", async () => {
    const factory = vi.fn((moduleArg: Record<string, unknown> = {}) => {
      const instantiateWasm = moduleArg.instantiateWasm as (imports: WebAssembly.Imports, done: (instance: WebAssembly.Instance, module: WebAssembly.Module) => void) => object;
      return new Promise<unknown>((resolve) => instantiateWasm({}, (instance, module) => resolve({ instance, module, progress: moduleArg.TesseractProgress })));
    });
    const { scope, deliver } = fakeScope(factory);
    installCoreHandoff(scope);
    const stop = deliver(handoff());
    expect(stop).toHaveBeenCalledOnce();
    expect(scope.imported).toEqual(["quillframe://app/tesseract/core/tesseract-core-simd-lstm.js"]);
    expect(scope.TesseractCore).not.toBe(factory);
    const progress = () => undefined;
    const started = (await scope.TesseractCore?.({ TesseractProgress: progress })) as { instance: WebAssembly.Instance; module: WebAssembly.Module; progress: unknown };
    expect(started.instance).toBeInstanceOf(WebAssembly.Instance);
    expect(started.module).toBe(EMPTY_MODULE);
    expect(started.progress).toBe(progress);
  });

  it("lets the engine's own messages through untouched", () => {
    const { scope, deliver } = fakeScope(vi.fn());
    installCoreHandoff(scope);
    const stop = deliver({ workerId: "Worker-0", jobId: "Job-0", action: "load", payload: {} });
    expect(stop).not.toHaveBeenCalled();
    expect(scope.imported).toEqual([]);
    expect(scope.TesseractCore).toBeUndefined();
  });

  it("raises a script that defines no engine as the worker's error", () => {
    const { scope, deliver, timers } = fakeScope(undefined);
    installCoreHandoff(scope);
    deliver(handoff());
    expect(timers).toHaveLength(1);
    expect(() => timers[0]?.()).toThrow("OCR engine core script defines no engine: quillframe://app/tesseract/core/tesseract-core-simd-lstm.js");
  });
});

describe("coreFromModule", () => {
  it("reports a module that cannot be instantiated instead of waiting for ever", async () => {
    const failure = new Promise<unknown>((resolve) => {
      const factory = (moduleArg: Record<string, unknown> = {}) => {
        const instantiateWasm = moduleArg.instantiateWasm as (imports: WebAssembly.Imports, done: () => void) => object;
        instantiateWasm({}, () => resolve("instantiated"));
        return new Promise<unknown>(() => undefined);
      };
      void coreFromModule(factory, IMPORTING_MODULE, resolve)();
    });
    expect(await failure).toBeInstanceOf(Error);
  });
});

describe("inflatingFetch", () => {
  const MODEL = new TextEncoder().encode("tesseract model bytes ".repeat(200));
  const served = (body: Uint8Array, status = 200): typeof fetch => () => Promise.resolve(new Response(body as Uint8Array<ArrayBuffer>, { status }));
  const bytesOf = async (response: Response) => new Uint8Array(await response.arrayBuffer());

  it("inflates gzip-compressed language data as it arrives", async () => {
    const response = await inflatingFetch(served(gzipSync(MODEL)))("quillframe://app/tessdata/Latin.traineddata.gz");
    expect(response.ok).toBe(true);
    expect(await bytesOf(response)).toEqual(MODEL);
  });

  it.each([
    ["another file", "quillframe://app/tesseract/core/tesseract-core-simd-lstm.js", 200],
    ["a failed request", "quillframe://app/tessdata/Latin.traineddata.gz", 404],
  ])("passes %s through untouched", async (_name, url, status) => {
    const body = gzipSync(MODEL);
    const response = await inflatingFetch(served(body, status))(url);
    expect(response.status).toBe(status);
    expect(await bytesOf(response)).toEqual(new Uint8Array(body));
  });

  it("fails reading damaged language data instead of handing it on", async () => {
    const damaged = gzipSync(MODEL).subarray(0, 40);
    const response = await inflatingFetch(served(damaged))("quillframe://app/tessdata/Latin.traineddata.gz");
    await expect(response.arrayBuffer()).rejects.toThrow();
  });
});
