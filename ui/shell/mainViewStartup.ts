import type { EditorStoreApi } from "../editor/store/editorStoreTypes";
import { subscribeMainViewEvents } from "./mainViewEvents";
import { keepOverlayStandbyInStep } from "../capture/overlayStandby";
import { pageChannel } from "../services/coreChannel";
import { markPageReadiness } from "../services/pageReadiness";
import { syncTrayLabels } from "../desktop/trayLabels";
import { announceMainViewReady } from "../services/mainWindow";
import { recordBreadcrumb } from "../services/breadcrumbs";
import { setCrashContextProvider } from "../services/crashContext";
import { mainViewCrashFacts } from "./mainViewCrashFacts";
import type { CaptureShortcutWiringDeps } from "../desktop/captureShortcutWiring";
import { captureImageUrl, type CaptureImage } from "../capture/servedCapture";
import { heldImages } from "../editor/render/heldImages";
import type { Result } from "../services/result";
import { markLoadStep } from "../services/loadMarks";

export interface MainViewStartupDeps {
  store: EditorStoreApi;
  revealMainWindow: () => Promise<void>;
  syncTrayLabels?: () => Promise<void>;
  /**
   * Runs once the view listens to the shell's events; by default marks the page ready and tells
   * the core, which then starts a capture asked for before that.
   */
  onReady?: () => void;
  /** Registers the capture shortcuts, the Print Screen takeover and the clipboard pickup; returns their clean-up. */
  startCaptureShortcuts?: (deps: CaptureShortcutWiringDeps) => () => void;
  /** Turns a finished capture (a data URL, or the URL of a capture the core serves) into the URL the editor loads. */
  captureImageUrl?: (image: string) => Promise<Result<CaptureImage>>;
  /** Called once the load of that URL has ended, shown or not: a held blob nothing shows can then go. */
  loadEnded?: (imageUrl: string) => void;
}

/** Opens a finished capture in the editor, fetching it first when the core serves it by URL. */
async function loadFinishedCapture(deps: MainViewStartupDeps, image: string): Promise<void> {
  markLoadStep("capture-finished");
  const imageUrl = await (deps.captureImageUrl ?? captureImageUrl)(image);
  markLoadStep("capture-fetched");
  if (!imageUrl.ok) {
    deps.store.getState().setStatusMessage(imageUrl.error);
    void deps.revealMainWindow();
    return;
  }
  const { url, size } = imageUrl.data;
  try {
    await deps.store.getState().loadImageDataUrl(url, {
      source: "capture",
      status: { key: "Screenshot captured" },
      ...(size === null ? {} : { knownSize: size }),
    });
  } finally {
    (deps.loadEnded ?? ((ended: string) => heldImages.handOver(ended)))(url);
  }
  if (deps.store.getState().settings.showAppAfterCapture) void deps.revealMainWindow();
}

/**
 * The main view's duties once it is first shown: tray labels in the current language, then
 * the capture events; the page is ready once it listens to them; then the capture shortcuts with
 * the desktop's Print Screen bindings. Returns the clean-up that runs when the view goes away.
 */
export function startMainView(deps: MainViewStartupDeps): () => void {
  void (deps.syncTrayLabels ?? syncTrayLabels)();
  const onReady =
    deps.onReady ??
    (() => {
      markPageReadiness("ready");
      void announceMainViewReady();
    });
  const stopCrashContext = setCrashContextProvider(() => mainViewCrashFacts(deps.store.getState()));
  const stopEvents = subscribeMainViewEvents({
    onTrayCapture: () => void deps.store.getState().startInteractiveCapture(),
    onTrayCaptureDelay: (delayMs) => void deps.store.getState().captureDelayed(delayMs),
    onCaptureFinished: (image) => {
      recordBreadcrumb("capture.finished");
      void loadFinishedCapture(deps, image);
    },
    onCaptureCancelled: () => {
      recordBreadcrumb("capture.cancelled");
      void deps.revealMainWindow();
      deps.store.getState().setStatusMessage(null);
    },
    onWebProcessRestarted: () => {
      recordBreadcrumb("web-process.restarted");
      deps.store.getState().setStatusMessage({ key: "status.web_process_restarted" });
    },
  }, onReady);
  const stopStandby = keepOverlayStandbyInStep(deps.store, pageChannel);
  const stopShortcuts = deps.startCaptureShortcuts?.({ store: deps.store, revealMainWindow: deps.revealMainWindow });
  return () => {
    stopCrashContext();
    stopEvents();
    stopStandby();
    stopShortcuts?.();
  };
}
