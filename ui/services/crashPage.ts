/**
 * What the crash window's buttons do: send the pending crash through the program's HTTP client,
 * or clear it, and then end the program.
 */

import type { CoreChannel } from "./coreChannel";
import { readInstalledVersion } from "./appVersion";
import { clearPendingCrash } from "./crashRecord";
import { sendPendingCrash, type HttpPost } from "./crashSend";
import { fail, type Result } from "./result";

type Channel = Pick<CoreChannel, "invoke" | "isDesktopShell" | "currentWindowLabel">;

/** The event the shell sends the crash window when the window manager asks to close it. */
export const CRASH_WINDOW_CLOSING_EVENT = "crash-window-close-requested";

/** Ends the program; when the core cannot be reached, closes this page's window instead. */
export async function quitFromCrashWindow(channel: Channel): Promise<void> {
  try {
    await channel.invoke("quit_app");
  } catch {
    try {
      await channel.invoke("plugin:window|close", { label: channel.currentWindowLabel() });
    } catch {
      window.close();
    }
  }
}

export async function closeCrashWindow(channel: Channel): Promise<void> {
  clearPendingCrash();
  await quitFromCrashWindow(channel);
}

export interface CrashSending {
  /** The program's HTTP client. */
  readonly post: HttpPost;
}

/** Sends the pending crash; the report stays pending on any failure. Outside the shell nothing is sent. */
export async function sendCrashReport(channel: Channel, sending: CrashSending): Promise<Result<void>> {
  if (!channel.isDesktopShell()) return fail("crash.sendUnavailable");
  let serviceUrl: string;
  try {
    serviceUrl = await channel.invoke("get_crash_service_url");
  } catch {
    return fail("crash.sendUnavailable");
  }
  return sendPendingCrash({
    post: sending.post,
    serviceUrl,
    environment: {
      appVersion: await readInstalledVersion(),
      userAgent: navigator.userAgent,
      screenWidth: window.screen.width,
      screenHeight: window.screen.height,
    },
  });
}
