import type { MessageRecord } from "../services/result";

// Shown as status messages; they are sentences, not catalogue keys.
export const PORTAL_DENIED_HINT = "Allow screen capture when prompted, and choose Remember so you are not asked again.";
export const PORTAL_BUSY_HINT = "A capture is already in progress. Wait for it to finish, then try again.";
export const SYSTEM_TOOL_HINT =
  "The built-in screenshot tool did not return an image. Turn on “Override system screenshot window” in Settings to capture with Quillframe instead.";

/**
 * The status for a failed capture: the portal codes only mean something on Wayland and get
 * their hint there; the system tool's code gets its hint on any session (the tools also run
 * on X11); anything else is shown as the error itself.
 */
export function captureFailureMessage(error: MessageRecord, isWayland: boolean): MessageRecord {
  if (isWayland && error.key.includes("wayland_screenshot_denied")) return { key: PORTAL_DENIED_HINT };
  if (isWayland && error.key.includes("wayland_screenshot_busy")) return { key: PORTAL_BUSY_HINT };
  if (error.key.includes("system_screenshot_unavailable")) return { key: SYSTEM_TOOL_HINT };
  return error;
}
