import type { AppSettings } from "../settings/settingsModel";

/** How Print Screen is served on this system. */
export interface PrintScreenPolicy {
  readonly claimPrintScreenFromOs: boolean;
  readonly registerPrintScreenHotkey: boolean;
  /** Pick up the image the desktop's own screenshot tool leaves on the clipboard. */
  readonly watchClipboardForSystemScreenshot: boolean;
}

export function printScreenPolicy(
  os: string,
  settings: Pick<AppSettings, "overwritePrintScreen" | "overrideSystemScreenshotUi">,
): PrintScreenPolicy {
  const system = os.toLowerCase();
  const onWindows = system === "windows";
  const desktopToolMayRun = !settings.overwritePrintScreen || !settings.overrideSystemScreenshotUi;
  return {
    claimPrintScreenFromOs: onWindows && settings.overwritePrintScreen,
    registerPrintScreenHotkey: onWindows && settings.overwritePrintScreen,
    watchClipboardForSystemScreenshot: (onWindows || system === "linux") && desktopToolMayRun,
  };
}
