/**
 * Opens the crash window from the page that crashed: hides that page's window, closes a capture
 * overlay, and creates the "crash-report" window (or brings it forward when it exists). A second
 * call while one is running does nothing; every failure is swallowed.
 */

import { decodeCoreError } from "./coreErrors";
import type { CoreChannel } from "./coreChannel";

export const CRASH_WINDOW_LABEL = "crash-report";
export const CRASH_WINDOW_CREATE_TIMEOUT_MS = 8000;
const OVERLAY_LABEL = "capture-overlay";

export const CRASH_WINDOW_OPTIONS = {
  label: CRASH_WINDOW_LABEL,
  url: "index.html?mode=crash",
  title: "Quillframe",
  width: 480,
  height: 420,
  center: true,
  decorations: true,
  resizable: false,
  alwaysOnTop: true,
  skipTaskbar: false,
  visible: true,
  focus: true,
} as const;

type Channel = Pick<CoreChannel, "invoke" | "isDesktopShell" | "currentWindowLabel">;

let opening = false;

async function quietly(work: Promise<unknown>): Promise<void> {
  try {
    await work;
  } catch {
    // Each window step is best effort.
  }
}

function createWithin(channel: Channel, ms: number): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const expiry = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error("Crash window timeout")), ms);
  });
  const creation = channel.invoke("plugin:window|create", CRASH_WINDOW_OPTIONS).then(
    () => undefined,
    (error: unknown) => {
      throw new Error(decodeCoreError(error, "Crash window create failed").key);
    },
  );
  return Promise.race([creation, expiry]).finally(() => clearTimeout(timer));
}

async function openOnce(channel: Channel, timeoutMs: number): Promise<void> {
  const own = channel.currentWindowLabel();
  if (own === CRASH_WINDOW_LABEL) return;
  if ((await channel.invoke("plugin:window|exists", { label: CRASH_WINDOW_LABEL })) === true) {
    await quietly(channel.invoke("plugin:window|show", { label: CRASH_WINDOW_LABEL }));
    await quietly(channel.invoke("plugin:window|set_focus", { label: CRASH_WINDOW_LABEL }));
    await quietly(channel.invoke("plugin:window|hide", { label: own }));
    return;
  }
  await quietly(channel.invoke("plugin:window|hide", { label: own }));
  if ((await channel.invoke("plugin:window|exists", { label: OVERLAY_LABEL })) === true) {
    await quietly(channel.invoke("plugin:window|close", { label: OVERLAY_LABEL }));
  }
  await createWithin(channel, timeoutMs);
}

export async function openCrashWindow(channel: Channel, timeoutMs: number = CRASH_WINDOW_CREATE_TIMEOUT_MS): Promise<void> {
  if (!channel.isDesktopShell() || opening) return;
  opening = true;
  try {
    await openOnce(channel, timeoutMs);
  } catch (error) {
    console.error("quillframe: the crash window could not be opened", error);
  } finally {
    opening = false;
  }
}
