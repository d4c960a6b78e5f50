// `capture_full` as the running app serves it, called from its own page through the command
// channel (the real app under Xvfb, timed in the page), beside `scrot` writing a PNG of the same
// screen in the same run, at 1920 × 1080 and 3840 × 2160 with a desktop-like picture on screen.
// Rounds alternate between the two so load from elsewhere on the machine falls on both alike.
// Run: QUILLFRAME_BUILD_DIR=build/core npx vite-node bench/capture-through-page.ts
// (the build configured with -DQUILLFRAME_BENCH=ON; needs scrot and hyperfine).
import { statSync } from "node:fs";
import { join } from "node:path";
import { launchApp } from "../e2e/support/app";
import { desktopEnv, startSceneDesktop } from "./support/benchDesktop";
import { timeCommand } from "./support/commandTiming";
import { callHarness, loadHarness, waitForMainView } from "./support/pageHarness";
import { describeMs, describeRatio, kib, median } from "./support/stats";
import type { CaptureTimes } from "./harness/captureBench";

const SIZES = [
  [1920, 1080],
  [3840, 2160],
] as const;
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 3);
const RUNS_PER_ROUND = Number(process.env.BENCH_RUNS_PER_ROUND ?? 5);
const GOAL = 0.35;

async function measure(width: number, height: number): Promise<void> {
  const desktop = await startSceneDesktop(width, height);
  try {
    const app = await launchApp(desktop, { name: `capture-${width}` });
    try {
      await waitForMainView(app);
      await loadHarness(app, "bench/harness/captureBench.ts");
      const scrotFile = join(desktop.root, "scrot.png");
      const page: number[] = [];
      const scrot: number[] = [];
      let payloadChars = 0;
      for (let round = 0; round < ROUNDS; round += 1) {
        const times = await callHarness<CaptureTimes>(app, "quillframeCaptureBench.captureFull", RUNS_PER_ROUND, round === 0 ? 3 : 1);
        page.push(...times.timesMs);
        payloadChars = times.payloadChars;
        scrot.push(...(await timeCommand(["scrot", "-o", "-z", scrotFile], desktopEnv(desktop), RUNS_PER_ROUND, 1)));
      }
      const pngBytes = Math.floor((payloadChars * 3) / 4);
      console.log(`${width} × ${height}:`);
      console.log(`  capture_full from the page (PNG payload ${kib(pngBytes)}): ${describeMs(page)}`);
      console.log(`  scrot to a PNG file (${kib(statSync(scrotFile).size)}):           ${describeMs(scrot)}`);
      console.log(`  ratio page capture / scrot: ${describeRatio(median(page) / median(scrot), GOAL)}`);
    } finally {
      await app.stop();
    }
  } finally {
    await desktop.stop();
  }
}

for (const [width, height] of SIZES) await measure(width, height);
