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
