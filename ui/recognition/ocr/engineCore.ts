/**
 * The OCR engine's WebAssembly core, compiled once per page and handed to every fresh worker.
 * Each job still gets its own worker with its own memory; what the jobs share is the compiled
 * code, which also keeps the engine's optimised tiers from one job to the next.
 */

/** The LSTM-only cores, fastest first; the first one the web view can compile is used. */
export const CORE_VARIANTS = ["tesseract-core-relaxedsimd-lstm", "tesseract-core-simd-lstm", "tesseract-core-lstm"] as const;

/** What a fresh worker needs to start the engine without compiling it again. */
export interface EngineCore {
  /** URL of the core's script (the engine's glue code, without the WebAssembly inside). */
  readonly script: string;
  readonly module: WebAssembly.Module;
}

/** Compiles the WebAssembly at a URL; rejects with `WebAssembly.CompileError` when the web view lacks a feature it uses. */
export type WasmCompiler = (wasmUrl: string) => Promise<WebAssembly.Module>;

const describe = (error: unknown): string => (error instanceof Error && error.message !== "" ? error.message : String(error));

async function firstCompilingVariant(coreDir: string, compile: WasmCompiler): Promise<EngineCore> {
  const base = coreDir.replace(/\/$/, "");
  let lastError: unknown = null;
  for (const variant of CORE_VARIANTS) {
    try {
      const module = await compile(`${base}/${variant}.wasm`);
      return { script: `${base}/${variant}.js`, module };
    } catch (error) {
      // Only a core the web view cannot compile moves on to a plainer one; a missing or
      // unreadable file is the same for every variant.
      if (!(error instanceof WebAssembly.CompileError)) throw error;
      lastError = error;
    }
  }
  throw new Error(`no OCR engine core compiles in this web view (${describe(lastError)})`);
}

/**
 * Returns the page's compiled core, compiling it on first use. A failed compilation is not
 * kept: the next job tries again.
 */
export function createEngineCoreCache(coreDir: string, compile: WasmCompiler): () => Promise<EngineCore> {
  let pending: Promise<EngineCore> | null = null;
  return () => {
    if (pending === null) {
      const attempt = firstCompilingVariant(coreDir, compile);
      pending = attempt;
      attempt.catch(() => {
        if (pending === attempt) pending = null;
      });
    }
    return pending;
  };
}

/** Compiles while the file streams in where the web view can, else from its bytes. */
export const compileWasmFromUrl: WasmCompiler = async (wasmUrl) => {
  const response = await fetch(wasmUrl);
  if (!response.ok) throw new Error(`OCR engine core missing: ${wasmUrl} (${response.status})`);
  if (typeof WebAssembly.compileStreaming === "function") return WebAssembly.compileStreaming(response);
  return WebAssembly.compile(await response.arrayBuffer());
};
