import type { EditorStoreApi } from "../editor/store/editorStoreTypes";
import { subscribeMainViewEvents } from "./mainViewEvents";
import { markPageReadiness } from "../services/pageReadiness";
import { syncTrayLabels } from "../services/tray";
import { followPrintScreenOverride, printScreenOverride, type PrintScreenSettings } from "../desktop/printScreenOverride";
import type { Result } from "../services/result";
import { announceMainViewReady } from "../services/mainWindow";
import { recordBreadcrumb } from "../services/breadcrumbs";
import { setCrashContextProvider } from "../services/crashContext";
import { mainViewCrashFacts } from "./mainViewCrashFacts";

const CAPTURE_SHORTCUT_FAILED = "Could not set the capture shortcut. Use the Capture button instead.";

export interface MainViewStartupDeps {
  store: EditorStoreApi;
  revealMainWindow: () => Promise<void>;
  syncTrayLabels?: () => Promise<void>;
  /**
   * Runs once the view listens to the shell's events; by default marks the page ready and tells
   * the core, which then starts a capture asked for before that.
   */
  onReady?: () => void;
  printScreenOverride?: { apply(settings: PrintScreenSettings): Promise<Result<null>> };
}

/**
 * Keeps the desktop's Print Screen and capture-shortcut bindings in step with the settings. A
 * refusal is shown on Wayland, where no other route to a shortcut exists.
 */
function followPrintScreenSettings(deps: MainViewStartupDeps): () => void {
  const { store } = deps;
  return followPrintScreenOverride(
    {
      current: () => store.getState().settings,
      subscribe: (listener) =>
        store.subscribe((state, previous) => {
          if (state.settings !== previous.settings) listener();
        }),
    },
    (result) => {
      console.error(`quillframe: Print Screen override failed: ${result.error.key}`);
      void store
        .getState()
        .refreshCaptureEnvironment()
        .then(() => {
          if (store.getState().captureEnvironment?.isWayland === true) {
            store.getState().setStatusMessage({ key: CAPTURE_SHORTCUT_FAILED });
          }
        });
    },
    deps.printScreenOverride ?? printScreenOverride,
  );
}

/**
 * The main view's duties once it is first shown: tray labels in the current language, then
 * the capture events and the desktop's Print Screen bindings; the page is ready once it listens
 * to the events. Returns the clean-up that runs when the view goes away.
 */
export function startMainView(deps: MainViewStartupDeps): () => void {
  void (deps.syncTrayLabels ?? syncTrayLabels)();
  const onReady =
    deps.onReady ??
    (() => {
      markPageReadiness("ready");
      void announceMainViewReady();
    });
  const stopPrintScreen = followPrintScreenSettings(deps);
  const stopCrashContext = setCrashContextProvider(() => mainViewCrashFacts(deps.store.getState()));
  const stopEvents = subscribeMainViewEvents({
    onTrayCapture: () => void deps.store.getState().startInteractiveCapture(),
    onTrayCaptureDelay: (delayMs) => void deps.store.getState().captureDelayed(delayMs),
    onCaptureFinished: (dataUrl) => {
      recordBreadcrumb("capture.finished");
      void deps.store
        .getState()
        .loadImageDataUrl(dataUrl, { source: "capture", status: { key: "Screenshot captured" } })
        .then(() => {
          if (deps.store.getState().settings.showAppAfterCapture) void deps.revealMainWindow();
        });
    },
    onCaptureCancelled: () => {
      recordBreadcrumb("capture.cancelled");
      void deps.revealMainWindow();
      deps.store.getState().setStatusMessage(null);
    },
  }, onReady);
  return () => {
    stopPrintScreen();
    stopCrashContext();
    stopEvents();
  };
}
