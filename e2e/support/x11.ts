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

export interface WindowGeometry {
  id: string;
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The root window's children that are mapped and viewable, with their place on the screen. */
export async function viewableTopLevels(display: string): Promise<WindowGeometry[]> {
  const env = { ...process.env, DISPLAY: display };
  const { stdout } = await run("xwininfo", ["-root", "-children"], { env });
  const windows: WindowGeometry[] = [];
  for (const match of stdout.matchAll(/^\s+(0x[0-9a-f]+) .*?\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s/gm)) {
    const id = match[1] ?? "";
    const info = await run("xwininfo", ["-id", id], { env }).catch(() => undefined);
    if (info === undefined || !info.stdout.includes("Map State: IsViewable")) continue;
    windows.push({ id, width: Number(match[2]), height: Number(match[3]), x: Number(match[4]), y: Number(match[5]) });
  }
  return windows;
}

/** The screen position of the mapped window with this exact title (the first one found). */
export async function windowOrigin(display: string, title: string): Promise<{ x: number; y: number } | undefined> {
  const [id] = await visibleWindows(display, title);
  if (id === undefined) return undefined;
  const { stdout } = await run("xwininfo", ["-id", id], { env: { ...process.env, DISPLAY: display } });
  const x = /Absolute upper-left X:\s+(-?\d+)/.exec(stdout)?.[1];
  const y = /Absolute upper-left Y:\s+(-?\d+)/.exec(stdout)?.[1];
  return x === undefined || y === undefined ? undefined : { x: Number(x), y: Number(y) };
}

/** What the X server shows in a rectangle of the screen, as RGB bytes row by row. */
export async function screenArea(display: string, area: { x: number; y: number; width: number; height: number }): Promise<Uint8Array> {
  const { stdout } = await run(
    "import",
    ["-display", display, "-window", "root", "-crop", `${area.width}x${area.height}+${area.x}+${area.y}`, "+repage", "-depth", "8", "rgb:-"],
    { encoding: "buffer", maxBuffer: area.width * area.height * 3 + 1024 },
  );
  return new Uint8Array(stdout);
}
