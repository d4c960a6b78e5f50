import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { closeWindowTool } from "./paths";

const run = promisify(execFile);

/** Sends WM_DELETE_WINDOW to the top-level windows with this exact title, as a close button does. */
export async function requestWindowClose(display: string, title: string): Promise<void> {
  await run(closeWindowTool, [title], { env: { ...process.env, DISPLAY: display } });
}

/** Ids of the mapped windows whose title is exactly `title`. */
export async function visibleWindows(display: string, title: string): Promise<string[]> {
  try {
    const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`], {
      env: { ...process.env, DISPLAY: display },
    });
    return stdout.split("\n").filter((line) => line.trim() !== "");
  } catch {
    return []; // xdotool exits 1 when nothing matches
  }
}

/** Saves what the X server shows as a PNG (real pixels, as a user would see them). */
export async function screenshot(display: string, path: string): Promise<void> {
  await run("import", ["-display", display, "-window", "root", path]);
}
