import { execFile } from "node:child_process";
import { resolve } from "node:path";
import { promisify } from "node:util";
import { startCaptureDesktop } from "../../e2e/support/capture-desktop";
import type { Desktop } from "../../e2e/support/desktop";
import { buildDir } from "../../e2e/support/paths";

const run = promisify(execFile);

/** A benchmark program of the build under test (configured with -DQUILLFRAME_BENCH=ON). */
export function benchTool(name: string): string {
  return resolve(buildDir, "bench", name);
}

/**
 * A private X server of this size with its own session bus, whose root window shows the
 * desktop-like benchmark picture (windows, text, a photo-like area), so captures and overlays
 * handle realistic content rather than a flat colour.
 */
export async function startSceneDesktop(width: number, height: number): Promise<Desktop> {
  const desktop = await startCaptureDesktop(width, height);
  try {
    await run(benchTool("qf-paint-root"), [], { env: { ...process.env, DISPLAY: desktop.display } });
  } catch (error) {
    await desktop.stop();
    throw error;
  }
  return desktop;
}

/** The environment of a command run on the desktop's X server and bus. */
export function desktopEnv(desktop: Desktop): NodeJS.ProcessEnv {
  return { ...process.env, DISPLAY: desktop.display, DBUS_SESSION_BUS_ADDRESS: desktop.dbusAddress };
}
