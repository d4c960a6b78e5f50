import type { EditorStoreApi } from "../editor/store/editorStoreTypes";
import { subscribeMainViewEvents } from "./mainViewEvents";
import { syncTrayLabels } from "../services/tray";

export interface MainViewStartupDeps {
  store: EditorStoreApi;
  revealMainWindow: () => Promise<void>;
  syncTrayLabels?: () => Promise<void>;
}

/**
 * The main view's duties once it is first shown: tray labels in the current language, then
 * the capture events. Returns the clean-up that runs when the view goes away.
 */
export function startMainView(deps: MainViewStartupDeps): () => void {
  void (deps.syncTrayLabels ?? syncTrayLabels)();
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
  });
}
