import { createDocumentSnapshot } from "../editor/model/documentSnapshot";
import type { ExportRequest, ImageLoadFollower, OutputPort } from "../editor/store/ports";
import type { Result } from "../services/result";
import { markLoadStep } from "../services/loadMarks";
import { shouldCopyCaptureToClipboard } from "../settings/derivedRules";
import type { HistoryFiles } from "./historyFiles";
import type { HistoryStore } from "./historyStore";

/**
 * Keeps every image that enters the editor: its unedited PNG goes to the history folder and an
 * entry with a thumbnail joins the list. A failure is shown and no entry is added.
 */
export function createHistoryFollower(files: Pick<HistoryFiles, "saveOriginalScreenshot">, entries: Pick<HistoryStore, "add">): ImageLoadFollower {
  return async (load, store) => {
    // The entry records the document as it was loaded: no layers, the frame style of the moment.
    const loaded = store.getState();
    const snapshot = createDocumentSnapshot([], loaded.frameStyle);
    const saved = await files.saveOriginalScreenshot(load.dataUrl);
    if (!saved.ok) return store.getState().setStatusMessage(saved.error);
    const added = await entries.add(
      { filePath: saved.data.filePath, dataUrl: load.dataUrl },
      load.width,
      load.height,
      snapshot,
      store.getState().historyEntries,
    );
    if (!added.ok) return store.getState().setStatusMessage(added.error);
    store.getState().attachHistoryEntry(load, added.data.entry.id, added.data.entries);
  };
}

export interface CaptureCopyDeps {
  readonly exportPng: (request: ExportRequest) => Promise<Result<string>>;
  readonly output: Pick<OutputPort, "copyImage">;
}

/**
 * Copies a fresh capture when the settings ask for it: framed with the current style, without
 * layers, and with the timed clear when that is on. Only failures are shown.
 */
export function createCaptureCopyFollower({ exportPng, output }: CaptureCopyDeps): ImageLoadFollower {
  return async (load, store) => {
    const { settings, frameStyle } = store.getState();
    if (!shouldCopyCaptureToClipboard(settings, load.source)) return;
    const composed = await exportPng({
      imageDataUrl: load.dataUrl,
      imageNaturalWidth: load.width,
      imageNaturalHeight: load.height,
      frameStyle,
      layers: [],
    });
    if (!composed.ok) return store.getState().setStatusMessage(composed.error);
    markLoadStep("copy-composed");
    const copied = await output.copyImage(composed.data, store.getState().settings.ephemeralClipboard);
    if (!copied.ok) store.getState().setStatusMessage(copied.error);
  };
}
