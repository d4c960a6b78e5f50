// Output paths of the real app on a 3840 × 2160 Xvfb desktop showing a desktop-like picture, run
// in its own page through the store as wired (bench/harness/outputBench.ts):
//   - Copy of a fresh capture with 50 layers (flatten + clipboard write through the core);
//   - the history save of a fresh capture (PNG file through the core, thumbnail, list entry), and
//     whether it delays the capture's appearance on the editor canvas;
// each beside writing the same PNG bytes to a file in the same run (from this process, and
// through the page's command channel with `save_png_file`).
// Run: QUILLFRAME_BUILD_DIR=build/core npx vite-node bench/output-copy-history.ts
import { execFile } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { launchApp } from "../e2e/support/app";
import type { CopyFigures, HistoryFigures, LoadRound } from "./harness/outputBench";
import { desktopEnv, startSceneDesktop } from "./support/benchDesktop";
import { callHarness, loadHarness, waitForMainView } from "./support/pageHarness";
import { describeMs, describeRatio, kib, median } from "./support/stats";

const run = promisify(execFile);
const ROUNDS = Number(process.env.BENCH_OUTPUT_ROUNDS ?? 5);

/** Wall times of writing `bytes` to `path` from this process, after one untimed write. */
function fileWrites(path: string, bytes: Buffer, rounds: number): number[] {
  const times: number[] = [];
  for (let round = 0; round <= rounds; round += 1) {
    const start = performance.now();
    writeFileSync(path, bytes);
    if (round > 0) times.push(performance.now() - start);
  }
  return times;
}

function values(rounds: readonly LoadRound[], variant: LoadRound["variant"], pick: (round: LoadRound) => number): number[] {
  return rounds.filter((round) => round.variant === variant).map(pick).filter((value) => Number.isFinite(value));
}

function reportCopy(copy: CopyFigures, writes: number[], clipboardTargets: string): void {
  const png = Buffer.from(copy.pngBase64, "base64");
  console.log(`copy of a ${copy.width} × ${copy.height} capture with 50 layers (PNG ${kib(png.length)}):`);
  console.log(`  copyExport (flatten + clipboard write):        ${describeMs(copy.copyMs)}`);
  console.log(`  of which flatten alone (composePngDataUrl):     ${describeMs(copy.composeMs)}`);
  console.log(`  the clipboard part alone (copy of the flattened PNG): ${describeMs(copy.clipboardMs)}`);
  for (const [command, times] of Object.entries(copy.copyCommandsMs)) {
    console.log(`  of which ${command}, sent to answered: ${describeMs(times)}`);
  }
  console.log(`  the same PNG written by save_png_file (page):   ${describeMs(copy.saveFileMs)}`);
  console.log(`  the same PNG written to a file (this process):  ${describeMs(writes)}`);
  console.log(`  clipboard offers image/png to other clients: ${clipboardTargets.includes("image/png") ? "yes" : "NO"}`);
  console.log(`  ratio copy / file write: ${describeRatio(median(copy.copyMs) / median(writes))}`);
  console.log(`  ratio copy / save_png_file: ${describeRatio(median(copy.copyMs) / median(copy.saveFileMs))}`);
  console.log(`  ratio clipboard part / save_png_file: ${describeRatio(median(copy.clipboardMs) / median(copy.saveFileMs))}`);
  const flattenAndSave = median(copy.composeMs) + median(copy.saveFileMs);
  console.log(`  ratio copy / (flatten + save_png_file), copying against saving the same export: ${describeRatio(median(copy.copyMs) / flattenAndSave)}`);
}

function reportHistory(history: HistoryFigures, writes: number[]): void {
  const png = Buffer.from(history.pngBase64, "base64");
  const rounds = history.rounds;
  const saveSpan = rounds
    .filter((round) => round.variant === "as-wired")
    .map((round) => round.historyAttachedMs - round.loadedMs)
    .filter((value) => Number.isFinite(value));
  const command = values(rounds, "as-wired", (round) => round.historyRepliedMs - round.historySentMs);
  console.log(`history save of a fresh capture (PNG ${kib(png.length)}):`);
  console.log(`  load follow-up start to history entry attached:  ${describeMs(saveSpan)}`);
  console.log(`  save_history_screenshot, sent to answered:        ${history.channelTimed ? describeMs(command) : "n/a (channel not instrumented)"}`);
  console.log(`  the same PNG written by save_png_file (page):     ${describeMs(history.saveFileMs)}`);
  console.log(`  the same PNG written to a file (this process):    ${describeMs(writes)}`);
  console.log(`  ratio history save / file write: ${describeRatio(median(saveSpan) / median(writes))}`);
  console.log(`  ratio history save / save_png_file: ${describeRatio(median(saveSpan) / median(history.saveFileMs))}`);

  console.log("capture shown on the editor canvas, from loadImageDataUrl:");
  const shown = (variant: LoadRound["variant"]) => values(rounds, variant, (round) => round.shownMs);
  console.log(`  follow-ups as wired (history + copy):  ${describeMs(shown("as-wired"))}`);
  console.log(`  without the history follow-up:         ${describeMs(shown("without-history"))}`);
  console.log(`  without any follow-up:                 ${describeMs(shown("without-follow-ups"))}`);
  console.log(`  ratio as wired / without follow-ups: ${describeRatio(median(shown("as-wired")) / median(shown("without-follow-ups")))}`);
  console.log(`  ratio without history / without follow-ups: ${describeRatio(median(shown("without-history")) / median(shown("without-follow-ups")))}`);
  const wired = rounds.filter((round) => round.variant === "as-wired");
  const sentBefore = wired.filter((round) => round.historySentMs < round.shownMs).length;
  const doneBefore = wired.filter((round) => round.historyAttachedMs < round.shownMs).length;
  console.log(`  save_history_screenshot sent before the image was shown in ${sentBefore} of ${wired.length} rounds` +
    ` (median sent at ${median(values(rounds, "as-wired", (round) => round.historySentMs)).toFixed(0)} ms,` +
    ` shown at ${median(shown("as-wired")).toFixed(0)} ms);` +
    ` history entry attached before it in ${doneBefore} of ${wired.length}`);
  const clipboard = values(rounds, "as-wired", (round) => round.clipboardRepliedMs);
  console.log(`  capture copied to the clipboard (follow-up) at: ${describeMs(clipboard)}`);
}

const desktop = await startSceneDesktop(3840, 2160);
const app = await launchApp(desktop, { name: "output-bench" });
try {
  await waitForMainView(app);
  await loadHarness(app, "bench/harness/outputBench.ts");
  const pagePath = join(desktop.root, "written-by-page.png");
  const nodePath = join(desktop.root, "written-by-node.png");

  const copy = await callHarness<CopyFigures>(app, "quillframeOutputBench.copyBench", ROUNDS, pagePath);
  const targets = await run("xclip", ["-selection", "clipboard", "-t", "TARGETS", "-o"], { env: desktopEnv(desktop), timeout: 10_000 })
    .then(({ stdout }) => stdout)
    .catch(() => "");
  reportCopy(copy, fileWrites(nodePath, Buffer.from(copy.pngBase64, "base64"), ROUNDS), targets);

  const history = await callHarness<HistoryFigures>(app, "quillframeOutputBench.historyBench", ROUNDS, pagePath);
  reportHistory(history, fileWrites(nodePath, Buffer.from(history.pngBase64, "base64"), ROUNDS));
} finally {
  await app.stop();
  await desktop.stop();
}
