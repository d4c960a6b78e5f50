import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { describe, expect, it } from "vitest";
import { CORE_VARIANTS, createEngineCoreCache, type FeatureCheck, type WasmCompiler } from "./engineCore";

const EMPTY_MODULE = new WebAssembly.Module(new Uint8Array([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00]));

/** A compiler that fails for the variants named in `plan` and records every URL it was asked for. */
function compiler(plan: Record<string, Error>): { compile: WasmCompiler; asked: string[] } {
  const asked: string[] = [];
  const compile: WasmCompiler = (url) => {
    asked.push(url);
    const variant = Object.keys(plan).find((name) => url.endsWith(`/${name}.wasm`));
    return variant === undefined ? Promise.resolve(EMPTY_MODULE) : Promise.reject(plan[variant]);
  };
  return { compile, asked };
}

const unsupported = () => new WebAssembly.CompileError("relaxed SIMD is not enabled");
const RELAXED = CORE_VARIANTS[0]?.probe;
const SIMD = CORE_VARIANTS[1]?.probe;
const everything: FeatureCheck = () => true;

/**
 * The relaxed SIMD instructions (prefix 0xfd, opcodes 0x100-0x113, two LEB128 bytes) that occur
 * in a module's bytes. A plain byte scan: the plain SIMD core, which has none, finds none.
 */
function relaxedSimdOps(bytes: Uint8Array): Set<number> {
  const ops = new Set<number>();
  for (let at = 0; at + 2 < bytes.length; at += 1) {
    const low = bytes[at + 1] ?? 0;
    if (bytes[at] === 0xfd && bytes[at + 2] === 0x02 && low >= 0x80 && low <= 0x93) ops.add(0x100 + low - 0x80);
  }
  return ops;
}

describe("createEngineCoreCache", () => {
  it.each<{ name: string; supports: FeatureCheck; plan: Record<string, Error>; script: string; asked: string[] }>([
    { name: "it has relaxed SIMD", supports: everything, plan: {}, script: "tesseract-core-relaxedsimd-lstm.js", asked: ["tesseract-core-relaxedsimd-lstm"] },
    { name: "it has plain SIMD only", supports: (probe) => probe !== RELAXED, plan: {}, script: "tesseract-core-simd-lstm.js", asked: ["tesseract-core-simd-lstm"] },
    { name: "it has no SIMD", supports: (probe) => probe !== RELAXED && probe !== SIMD, plan: {}, script: "tesseract-core-lstm.js", asked: ["tesseract-core-lstm"] },
    {
      name: "a core fails to compile although its probe passed",
      supports: everything,
      plan: { "tesseract-core-relaxedsimd-lstm": unsupported(), "tesseract-core-simd-lstm": unsupported() },
      script: "tesseract-core-lstm.js",
      asked: ["tesseract-core-relaxedsimd-lstm", "tesseract-core-simd-lstm", "tesseract-core-lstm"],
    },
  ])("uses the fastest core the web view supports when $name", async ({ supports, plan, script, asked: expected }) => {
    const { compile, asked } = compiler(plan);
    const core = await createEngineCoreCache("quillframe://app/tesseract/core/", compile, supports)();
    expect(core.script).toBe(`quillframe://app/tesseract/core/${script}`);
    expect(core.module).toBe(EMPTY_MODULE);
    expect(asked).toEqual(expected.map((name) => `quillframe://app/tesseract/core/${name}.wasm`));
  });

  it("probes for every relaxed SIMD instruction the relaxed core uses", () => {
    const coreFile = join(dirname(createRequire(import.meta.url).resolve("tesseract.js-core/package.json")), "tesseract-core-relaxedsimd-lstm.wasm");
    const used = relaxedSimdOps(readFileSync(coreFile));
    expect(used.size).toBeGreaterThan(0);
    expect(relaxedSimdOps(RELAXED as Uint8Array)).toEqual(used);
  });

  it("probes with modules a WebAssembly engine reads: the SIMD probe passes where SIMD exists, as in Node", () => {
    expect(SIMD).toBeInstanceOf(Uint8Array);
    expect(WebAssembly.validate(SIMD as Uint8Array<ArrayBuffer>)).toBe(true);
  });

  it("compiles once for every job of the page", async () => {
    const { compile, asked } = compiler({});
    const core = createEngineCoreCache("/tesseract/core", compile, everything);
    const [first, second] = await Promise.all([core(), core()]);
    const third = await core();
    expect(second).toBe(first);
    expect(third).toBe(first);
    expect(asked).toEqual(["/tesseract/core/tesseract-core-relaxedsimd-lstm.wasm"]);
  });

  it("stops at a missing core file instead of trying plainer ones, and tries again on the next job", async () => {
    const plan: Record<string, Error> = { "tesseract-core-relaxedsimd-lstm": new Error("OCR engine core missing: x (404)") };
    const { compile, asked } = compiler(plan);
    const core = createEngineCoreCache("/tesseract/core", compile, everything);
    await expect(core()).rejects.toThrow("OCR engine core missing: x (404)");
    expect(asked).toHaveLength(1);
    delete plan["tesseract-core-relaxedsimd-lstm"];
    await expect(core()).resolves.toMatchObject({ script: "/tesseract/core/tesseract-core-relaxedsimd-lstm.js" });
    expect(asked).toHaveLength(2);
  });

  it("fails with the last compile error when no core compiles", async () => {
    const { compile } = compiler({
      "tesseract-core-relaxedsimd-lstm": unsupported(),
      "tesseract-core-simd-lstm": unsupported(),
      "tesseract-core-lstm": new WebAssembly.CompileError("bad magic"),
    });
    await expect(createEngineCoreCache("/tesseract/core", compile, everything)()).rejects.toThrow("no OCR engine core compiles in this web view (bad magic)");
  });
});
