// Export and drawing speed of the editor canvas in the app's own web view. Not part of CI.
// Run after building the app: QUILLFRAME_BUILD_DIR=build/core npx vite-node bench/canvas-export.ts
import { join } from "node:path";
import { launchApp } from "../e2e/support/app";
import { startDesktop } from "../e2e/support/desktop";
import { bundleForPage, injectBundle } from "../e2e/support/pageScript";
import { repoRoot } from "../e2e/support/paths";

const desktop = await startDesktop();
const app = await launchApp(desktop, { name: "canvas-bench" });
try {
  await app.driver.manage().setTimeouts({ script: 600_000 });
  await app.driver.get("about:blank");
  await injectBundle(app.driver, await bundleForPage(join(repoRoot, "bench/harness/canvasBench.tsx")));
  const exported = (await app.driver.executeAsyncScript(
    "const done = arguments[0]; window.quillframeCanvasBench.exportBench(5).then(done, (e) => done({ error: String(e) }));",
  )) as { composedMs: number; bareMs: number };
  console.log(`export, 3840 × 2160 with 50 layers (5 blur, 5 noise): ${exported.composedMs.toFixed(0)} ms median`);
  console.log(`bare draw + PNG encode of the same image: ${exported.bareMs.toFixed(0)} ms median`);
  console.log(`ratio export / bare: ${(exported.composedMs / exported.bareMs).toFixed(2)} (goal < 2)`);
  const pen = (await app.driver.executeAsyncScript(
    "const done = arguments[0]; window.quillframeCanvasBench.penBench(2000).then(done, (e) => done({ error: String(e) }));",
  )) as { idleP95: number; drawingP95: number; drawingMedian: number; scriptP95: number; strokeSamples: number };
  console.log(`pen stroke to ${pen.strokeSamples} points over a 4K screenshot with 200 layers:`);
  console.log(`  frame interval p95 ${pen.drawingP95.toFixed(1)} ms (median ${pen.drawingMedian.toFixed(1)} ms); idle page p95 ${pen.idleP95.toFixed(1)} ms`);
  console.log(`  ratio drawing / idle frame interval (p95): ${(pen.drawingP95 / pen.idleP95).toFixed(2)}`);
  console.log(`  script and layout per sample p95: ${pen.scriptP95.toFixed(1)} ms, ratio to a 16 ms frame: ${(pen.scriptP95 / 16).toFixed(2)} (goal < 1)`);
} finally {
  await app.stop();
  await desktop.stop();
}
