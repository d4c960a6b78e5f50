import { invoke, isDesktopShell } from "./bridge";
import type { WindowActionName } from "./commands";

const REVEAL: readonly WindowActionName[] = ["plugin:window|unminimize", "plugin:window|show", "plugin:window|set_focus"];

/** Shows the editor window and gives it focus; outside the desktop shell it does nothing. */
export async function revealMainWindow(): Promise<void> {
  if (!isDesktopShell()) return;
  for (const request of REVEAL) {
    try {
      await invoke(request, { label: "main" });
    } catch {
      // Each request is best effort; the next one is still made.
    }
  }
}

/**
 * Tells the core that the main view now listens for its capture events, so a capture asked for
 * before that (a launch with --capture, a call on the session bus) starts now. Outside the
 * desktop shell, or when the core cannot be told, nothing is waiting.
 */
export async function announceMainViewReady(): Promise<void> {
  if (!isDesktopShell()) return;
  try {
    await invoke("main_view_ready");
  } catch {
    // see above
  }
}
