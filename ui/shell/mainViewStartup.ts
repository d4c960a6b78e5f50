import type { EditorStoreApi } from "../editor/store/editorStoreTypes";
import { subscribeMainViewEvents } from "./mainViewEvents";
import { markPageReadiness } from "../services/pageReadiness";
import { syncTrayLabels } from "../services/tray";

export interface MainViewStartupDeps {
  store: EditorStoreApi;
  revealMainWindow: () => Promise<void>;
  syncTrayLabels?: () => Promise<void>;
  /** Runs once the view listens to the shell's events; marks the page ready by default. */
  onReady?: () => void;
}

/**
 * The main view's duties once it is first shown: tray labels in the current language, then
 * the capture events; the page is ready once it listens to them. Returns the clean-up that runs
 * when the view goes away.
 */
export function startMainView(deps: MainViewStartupDeps): () => void {
  void (deps.syncTrayLabels ?? syncTrayLabels)();
  const onReady = deps.onReady ?? (() => markPageReadiness("ready"));
  return subscribeMainViewEvents({
    onTrayCapture: () => void deps.store.getState().startInteractiveCapture(),
    onTrayCaptureDelay: () => void deps.store.getState().captureDelayed(),
    onCaptureFinished: (dataUrl) => {
      void deps.store
        .getState()
        .loadImageDataUrl(dataUrl, { source: "capture", status: { key: "Screenshot captured" } })
        .then(() => {
          if (deps.store.getState().settings.showAppAfterCapture) void deps.revealMainWindow();
        });
    },
    onCaptureCancelled: () => {
      void deps.revealMainWindow();
      deps.store.getState().setStatusMessage(null);
    },
  }, onReady);
}
