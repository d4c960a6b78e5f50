// Puts the OCR engine's files beside the built pages: the tesseract.js worker behind the prelude
// that takes the page's compiled core, the LSTM cores as script plus WebAssembly (the page
// compiles the fastest one the web view supports) and the Latin-script model from Debian, rebuilt
// without its dictionaries by scripts/build-ocr-model.sh.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { transformWithEsbuild, type Plugin } from "vite";
import { CORE_VARIANTS } from "../recognition/ocr/engineCore";

const repoRoot = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const require = createRequire(import.meta.url);

function packageDir(name: string): string {
  return dirname(require.resolve(`${name}/package.json`));
}

function buildModel(): string {
  const outDir = process.env.QUILLFRAME_OCR_MODEL_DIR ?? join(repoRoot, "build", "ocr-model");
  execFileSync(join(repoRoot, "scripts", "build-ocr-model.sh"), [outDir], { stdio: "inherit" });
  return join(outDir, "Latin.traineddata.gz");
}

/** The engine's worker script: the prelude, compiled on its own, ahead of tesseract.js's worker. */
async function workerScript(): Promise<string> {
  const preludePath = join(repoRoot, "ui", "recognition", "ocr", "engineWorkerPrelude.ts");
  const prelude = await transformWithEsbuild(readFileSync(preludePath, "utf8"), preludePath, { format: "iife", minify: true, target: "es2022" });
  const engine = readFileSync(join(packageDir("tesseract.js"), "dist", "worker.min.js"), "utf8").replace(/\n\/\/# sourceMappingURL=\S*\s*$/, "\n");
  return `${prelude.code}\n${engine}`;
}

export function ocrAssets(): Plugin {
  return {
    name: "quillframe-ocr-assets",
    apply: "build",
    async generateBundle() {
      this.emitFile({ type: "asset", fileName: "tesseract/worker.min.js", source: await workerScript() });
      const files: [string, string][] = [
        ...CORE_VARIANTS.flatMap(({ name }) => [".js", ".wasm"].map((suffix): [string, string] => [`tesseract/core/${name}${suffix}`, join(packageDir("tesseract.js-core"), `${name}${suffix}`)])),
        ["tessdata/Latin.traineddata.gz", buildModel()],
      ];
      for (const [fileName, path] of files) this.emitFile({ type: "asset", fileName, source: readFileSync(path) });
    },
  };
}
