// Runs at the top of the OCR engine's worker script, before the engine's own code: it takes the
// compiled core the page hands over as the worker's first message and makes the engine start
// from it instead of fetching and compiling its own. Built on its own into that script (see
// ui/build/ocrAssets.ts), so it imports nothing at run time.
import type { EngineCore } from "./engineCore";

/** The first message the page posts to a fresh engine worker. */
export interface CoreHandoff {
  readonly quillframeEngineCore: EngineCore;
}

type CoreFactory = (moduleArg?: Record<string, unknown>) => Promise<unknown>;
type InstantiateDone = (instance: WebAssembly.Instance, module: WebAssembly.Module) => void;

/**
 * The worker's fetch, made to inflate gzip-compressed language data natively while it streams
 * in; the engine then sees plain data and skips its own inflater, which runs as script.
 */
export function inflatingFetch(fetchImpl: typeof fetch): typeof fetch {
  return async (input, init) => {
    const response = await fetchImpl(input, init);
    const url = typeof input === "string" ? input : input instanceof URL ? input.href : input.url;
    if (!response.ok || response.body === null || !/\.traineddata\.gz$/.test(new URL(url, "quillframe://app/").pathname)) return response;
    return new Response(response.body.pipeThrough(new DecompressionStream("gzip")), { status: response.status, statusText: response.statusText });
  };
}

/** The parts of the worker's global scope the prelude uses. */
export interface PreludeScope {
  addEventListener(type: "message", listener: (event: MessageEvent<unknown>) => void): void;
  importScripts(...urls: string[]): void;
  setTimeout(handler: () => void, ms: number): unknown;
  fetch: typeof fetch;
  TesseractCore?: CoreFactory;
}

export function isCoreHandoff(data: unknown): data is CoreHandoff {
  if (typeof data !== "object" || data === null || !("quillframeEngineCore" in data)) return false;
  const core = (data as { quillframeEngineCore: unknown }).quillframeEngineCore;
  return typeof core === "object" && core !== null && typeof (core as EngineCore).script === "string" && (core as EngineCore).module instanceof WebAssembly.Module;
}

/**
 * The engine's core factory, made to instantiate the given compiled module. A failure is
 * handed to `fail`: the factory itself would wait for ever.
 */
export function coreFromModule(factory: CoreFactory, module: WebAssembly.Module, fail: (error: unknown) => void): CoreFactory {
  return (moduleArg = {}) =>
    factory({
      ...moduleArg,
      instantiateWasm: (imports: WebAssembly.Imports, done: InstantiateDone) => {
        WebAssembly.instantiate(module, imports).then((instance) => done(instance, module), fail);
        return {};
      },
    });
}

/**
 * Listens for the page's core before the engine does. Failures are rethrown from a task of
 * their own, so they reach the page as the worker's error event and end the job at once.
 */
export function installCoreHandoff(scope: PreludeScope): void {
  const raise = (error: unknown) => {
    scope.setTimeout(() => {
      throw error instanceof Error ? error : new Error(String(error));
    }, 0);
  };
  scope.addEventListener("message", (event) => {
    if (!isCoreHandoff(event.data)) return;
    event.stopImmediatePropagation();
    const { script, module } = event.data.quillframeEngineCore;
    try {
      scope.importScripts(script);
      const factory = scope.TesseractCore;
      if (typeof factory !== "function") throw new Error(`OCR engine core script defines no engine: ${script}`);
      scope.TesseractCore = coreFromModule(factory, module, raise);
    } catch (error) {
      raise(error);
    }
  });
}

// Only a worker has importScripts; imported by a page or a test, the module just defines.
if (typeof (globalThis as { importScripts?: unknown }).importScripts === "function") {
  const scope = globalThis as unknown as PreludeScope;
  installCoreHandoff(scope);
  if (typeof DecompressionStream === "function") scope.fetch = inflatingFetch(scope.fetch.bind(scope));
}
