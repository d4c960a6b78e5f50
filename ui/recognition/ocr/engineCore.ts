/**
 * The OCR engine's WebAssembly core, compiled once per page and handed to every fresh worker.
 * Each job still gets its own worker with its own memory; what the jobs share is the compiled
 * code, which also keeps the engine's optimised tiers from one job to the next.
 */

/**
 * A tiny module using the relaxed SIMD instruction the relaxed core is built on
 * (i32x4.relaxed_dot_i8x16_i7x16_add_s). A web view may have relaxed SIMD yet lack this one
 * instruction (WebKitGTK 2.50 does): testing another relaxed instruction would let the page fetch
 * and try to compile a core that cannot work before every first job.
 */
const RELAXED_SIMD_PROBE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 19, 1, 17, 0, 65, 1, 253, 15, 65, 2, 253, 15, 65, 3, 253, 15, 253, 147, 2, 11]);
/** A tiny module using fixed-width SIMD (i8x16.splat, i8x16.popcnt). */
const SIMD_PROBE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]);

export interface CoreVariant {
  readonly name: string;
  /** A module that validates only where the core's features exist; null where it needs none. */
  readonly probe: Uint8Array | null;
}

/**
 * The LSTM-only cores, fastest first. The first whose features the web view has is compiled;
 * checking a tiny probe first spares fetching and compiling a core that cannot work.
 */
export const CORE_VARIANTS: readonly CoreVariant[] = [
  { name: "tesseract-core-relaxedsimd-lstm", probe: RELAXED_SIMD_PROBE },
  { name: "tesseract-core-simd-lstm", probe: SIMD_PROBE },
  { name: "tesseract-core-lstm", probe: null },
];

/** Whether the web view accepts a probe module. */
export type FeatureCheck = (probe: Uint8Array) => boolean;

const validates: FeatureCheck = (probe) => WebAssembly.validate(probe as Uint8Array<ArrayBuffer>);

/** What a fresh worker needs to start the engine without compiling it again. */
export interface EngineCore {
  /** URL of the core's script (the engine's glue code, without the WebAssembly inside). */
  readonly script: string;
  readonly module: WebAssembly.Module;
}

/** Compiles the WebAssembly at a URL; rejects with `WebAssembly.CompileError` when the web view lacks a feature it uses. */
export type WasmCompiler = (wasmUrl: string) => Promise<WebAssembly.Module>;

const describe = (error: unknown): string => (error instanceof Error && error.message !== "" ? error.message : String(error));

async function firstCompilingVariant(coreDir: string, compile: WasmCompiler, supports: FeatureCheck): Promise<EngineCore> {
  const base = coreDir.replace(/\/$/, "");
  let lastError: unknown = null;
  for (const { name, probe } of CORE_VARIANTS) {
    if (probe !== null && !supports(probe)) continue;
    try {
      const module = await compile(`${base}/${name}.wasm`);
      return { script: `${base}/${name}.js`, module };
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
export function createEngineCoreCache(coreDir: string, compile: WasmCompiler, supports: FeatureCheck = validates): () => Promise<EngineCore> {
  let pending: Promise<EngineCore> | null = null;
  return () => {
    if (pending === null) {
      const attempt = firstCompilingVariant(coreDir, compile, supports);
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
