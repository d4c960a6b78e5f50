import { execFile } from "node:child_process";
import { promisify } from "node:util";
import type { Desktop } from "../../e2e/support/desktop";
import { benchTool, desktopEnv } from "./benchDesktop";

const run = promisify(execFile);

/** One observation of quillframe-overlay-probe: times in ms from the fork of the trigger (-1: not seen). */
export interface OverlayObservation {
  status: string;
  mapMs: number;
  imageMs: number;
  triggerExitMs: number;
  triggerStatus: number;
}

export interface ProbeOptions {
  /** Exact title of the overlay window. */
  title: string;
  /** The window must cover the whole screen to count. */
  coverScreen?: boolean;
  /** Also wait for the frozen desktop under a black layer of this opacity. */
  dimmedAlpha?: number;
}

function field(line: string, name: string): string {
  return new RegExp(`(?:^| )${name}=(\\S+)`).exec(line)?.[1] ?? "";
}

/** Runs `trigger` under the probe on the desktop's X server and bus and reads its result line. */
export async function observeOverlay(desktop: Desktop, options: ProbeOptions, trigger: readonly string[]): Promise<OverlayObservation> {
  const args = ["--title", options.title, "--timeout-ms", "20000", "--poll-ms", "2"];
  if (options.coverScreen === true) args.push("--cover-screen");
  if (options.dimmedAlpha !== undefined) args.push("--dimmed-alpha", String(options.dimmedAlpha));
  const { stdout } = await run(benchTool("overlay/quillframe-overlay-probe"), [...args, "--", ...trigger], {
    env: desktopEnv(desktop),
  }).catch((error: { stdout?: string }) => ({ stdout: error.stdout ?? "" }));
  const line = stdout.trim();
  return {
    status: field(line, "status") || "no-result",
    mapMs: Number(field(line, "map_ms") || -1),
    imageMs: Number(field(line, "image_ms") || -1),
    triggerExitMs: Number(field(line, "trigger_exit_ms") || -1),
    triggerStatus: Number(field(line, "trigger_status") || -1),
  };
}
