// Puts the OCR engine's files beside the built pages: the tesseract.js worker, its LSTM cores (the
// worker picks the one the web view supports) and the Latin-script model from Debian, rebuilt
// without its dictionaries by scripts/build-ocr-model.sh.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Plugin } from "vite";

const repoRoot = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const require = createRequire(import.meta.url);

const CORES = ["tesseract-core-relaxedsimd-lstm.wasm.js", "tesseract-core-simd-lstm.wasm.js", "tesseract-core-lstm.wasm.js"];

function packageDir(name: string): string {
  return dirname(require.resolve(`${name}/package.json`));
}

function buildModel(): string {
  const outDir = process.env.QUILLFRAME_OCR_MODEL_DIR ?? join(repoRoot, "build", "ocr-model");
  execFileSync(join(repoRoot, "scripts", "build-ocr-model.sh"), [outDir], { stdio: "inherit" });
  return join(outDir, "Latin.traineddata.gz");
}

export function ocrAssets(): Plugin {
  return {
    name: "quillframe-ocr-assets",
    apply: "build",
    generateBundle() {
      const files: [string, string][] = [
        ["tesseract/worker.min.js", join(packageDir("tesseract.js"), "dist", "worker.min.js")],
        ...CORES.map((core): [string, string] => [`tesseract/core/${core}`, join(packageDir("tesseract.js-core"), core)]),
        ["tessdata/Latin.traineddata.gz", buildModel()],
      ];
      for (const [fileName, path] of files) this.emitFile({ type: "asset", fileName, source: readFileSync(path) });
    },
  };
}
