import { captureFailureMessage } from "../../capture/captureHints";
import { recordBreadcrumb } from "../../services/breadcrumbs";
import type { CaptureActions } from "./editorStoreTypes";
import type { StoreContext } from "./storeContext";

function wait(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/** Starting a capture from the main window: capture bar, tray events and shortcuts. */
export function createCaptureActions(ctx: StoreContext): CaptureActions {
  const capture = () => ctx.deps.capture;

  async function refreshCaptureEnvironment(): Promise<void> {
    const read = await capture().getCaptureEnvironment();
    // A failed read keeps the environment already known.
    ctx.set(read.ok ? { captureEnvironment: read.data } : { statusMessage: read.error });
  }

  async function startInteractiveCapture(): Promise<void> {
    recordBreadcrumb("capture.start");
    ctx.set({ statusMessage: { key: "status.preparing_capture" } });
    await refreshCaptureEnvironment();
    const started = await capture().startFullscreenCapture({
      overrideSystemScreenshotUi: ctx.get().settings.overrideSystemScreenshotUi,
    });
    if (!started.ok) {
      recordBreadcrumb("capture.failed", started.error.key);
      const isWayland = ctx.get().captureEnvironment?.isWayland === true;
      ctx.set({ statusMessage: captureFailureMessage(started.error, isWayland) });
      await capture().revealMainWindow();
      return;
    }
    await refreshCaptureEnvironment();
    recordBreadcrumb("capture.started", started.data.mode);
    if (started.data.mode === "overlay-opened") {
      ctx.set({ statusMessage: { key: "status.select_a_region_on_your_screen" } });
      return;
    }
    await ctx.get().loadImageDataUrl(started.data.dataUrl, {
      source: "capture",
      status: { key: "status.full_screen_captured" },
    });
    if (ctx.get().settings.showAppAfterCapture) await capture().revealMainWindow();
  }

  return {
    startInteractiveCapture,
    async captureDelayed(requestedDelayMs?: number) {
      const delayMs = requestedDelayMs ?? ctx.get().settings.delayMs;
      ctx.set({ statusMessage: { key: "status.capturing_in_seconds_s", params: { seconds: delayMs / 1000 } } });
      await wait(delayMs);
      await startInteractiveCapture();
    },
    refreshCaptureEnvironment,
  };
}
