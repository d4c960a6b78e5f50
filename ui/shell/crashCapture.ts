import type { ErrorInfo } from "react";
import { pageChannel } from "../services/coreChannel";
import { adoptCoreCrashRecord } from "../services/coreCrashRecord";
import { readPendingCrash } from "../services/crashRecord";
import { crashFromRenderFailure, installCrashHandlers, recordCrashInput } from "../services/crashReporter";
import { openCrashWindow } from "../services/crashWindow";

const openFromThisPage = () => openCrashWindow(pageChannel);

/**
 * The main view's crash capture: uncaught errors and rejections open the crash window; a crash
 * the core left from the previous run becomes the pending crash; a pending crash opens the crash
 * window at once.
 */
export async function startCrashCapture(): Promise<void> {
  installCrashHandlers(openFromThisPage);
  await adoptCoreCrashRecord(pageChannel);
  if (readPendingCrash() !== null) void openFromThisPage();
}

/** Records a failure while rendering the main view and opens the crash window. */
export function reportRenderFailure(error: unknown, info: ErrorInfo): void {
  try {
    recordCrashInput(crashFromRenderFailure(error, info.componentStack));
  } catch (failure) {
    console.error("quillframe: recording a render failure failed", failure);
  }
  void openFromThisPage();
}
