// GTK's own file chooser, driven as a user would: through the keyboard with xdotool.
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { waitFor } from "./app";
import { visibleWindows } from "./x11";

const run = promisify(execFile);

/** The window id of the open "Save File" chooser, once it is shown. */
export async function saveDialogWindow(display: string): Promise<string> {
  return waitFor(async () => (await visibleWindows(display, "Save File"))[0], "the save dialog");
}

async function focusWindow(display: string, window: string): Promise<NodeJS.ProcessEnv> {
  const env = { ...process.env, DISPLAY: display };
  await run("xdotool", ["windowactivate", "--sync", window], { env }).catch(() => undefined);
  await run("xdotool", ["windowfocus", "--sync", window], { env });
  return env;
}

/** Presses one key (an xdotool key name such as "Return" or "ctrl+a") in the window. */
export async function pressKeyIn(display: string, window: string, key: string): Promise<void> {
  const env = await focusWindow(display, window);
  await run("xdotool", ["key", "--clearmodifiers", key], { env });
}

/** Types text into the window's focused field. */
export async function typeIn(display: string, window: string, text: string): Promise<void> {
  const env = await focusWindow(display, window);
  await run("xdotool", ["type", "--clearmodifiers", "--delay", "20", text], { env });
}
