import { createStore } from "zustand/vanilla";
import { layerService as pageLayerService } from "../model/layerService";
import { createPresetService } from "../model/presetService";
import { createCaptureActions } from "./captureActions";
import { createCropActions } from "./cropActions";
import { createDocumentActions } from "./documentActions";
import { createStartFields } from "./editorState";
import type { EditorFields, EditorStore, EditorStoreApi } from "./editorStoreTypes";
import { createAutostartActions } from "./autostartActions";
import { createFrameActions } from "./frameActions";
import { createHistoryActions } from "./historyActions";
import { createHistoryEntryActions } from "./historyEntryActions";
import { createHistoryLinks } from "./historyLinks";
import { installHistorySync } from "./historySync";
import { installImageRelease } from "./imageRelease";
import { createLayerActions } from "./layerActions";
import { createOcrActions } from "./ocrActions";
import { createOcrJobSlot } from "./ocrJob";
import { createRedactionActions } from "./redactionActions";
import { createLensActions } from "./lensActions";
import { createOutputActions } from "./outputActions";
import { createQrActions } from "./qrActions";
import { createUploadActions } from "./uploadActions";
import { createPanelActions } from "./panelActions";
import type { EditorStoreDeps } from "./ports";
import { createPresetActions } from "./presetActions";
import { createSettingsActions } from "./settingsActions";
import { createStatusActions } from "./statusActions";
import type { StoreContext } from "./storeContext";
import { createToolActions } from "./toolActions";
import { createZoomActions } from "./zoomActions";

/**
 * The editor window's one store: document, tool settings, undo history and feature state.
 * Built without React so it can be driven directly; components read it through
 * `useEditorStore`.
 */
export function createEditorStore(deps: EditorStoreDeps): EditorStoreApi {
  const presets = createPresetService({ storage: deps.storage, ...(deps.now === undefined ? {} : { now: deps.now }) });
  const ocrJobs = createOcrJobSlot();
  const links = createHistoryLinks();
  const store = createStore<EditorStore>()((set, get, api) => {
    const ctx: StoreContext = {
      get,
      set: (changes: Partial<EditorFields>) => set(changes),
      api,
      layers: deps.layerService ?? pageLayerService,
      presets,
      links,
      deps,
    };
    const fields = createStartFields({
      session: presets.loadActiveSession(),
      presets: presets.list(),
      historyEntries: deps.history?.trimToMax() ?? [],
      settings: deps.initialSettings ?? deps.settings.defaults(),
    });
    const historyNotice = deps.history?.takeNotice?.() ?? null;
    return {
      ...fields,
      ...(historyNotice === null ? {} : { statusMessage: historyNotice }),
      ...createLayerActions(ctx),
      ...createToolActions(ctx),
      ...createHistoryActions(ctx),
      ...createFrameActions(ctx),
      ...createPresetActions(ctx),
      ...createDocumentActions(ctx),
      ...createStatusActions(ctx),
      ...createCaptureActions(ctx),
      ...createZoomActions(ctx),
      ...createCropActions(ctx),
      ...createSettingsActions(ctx),
      ...createOutputActions(ctx),
      ...createUploadActions(ctx),
      ...createHistoryEntryActions(ctx),
      ...createAutostartActions(ctx),
      ...createPanelActions(ctx),
      ...createOcrActions(ctx, ocrJobs),
      ...createRedactionActions(ctx, ocrJobs),
      ...createQrActions(ctx),
      ...createLensActions(ctx),
    };
  });
  if (deps.history !== undefined) installHistorySync(store, deps.history);
  // A link keyed by an image no undo step can show again would keep that data URL's text alive.
  const release = deps.releaseUnreachableImages;
  const keepLinks = (reachable: ReadonlySet<string>) => links.keepOnly(reachable);
  installImageRelease(store, release === undefined ? [keepLinks] : [keepLinks, release]);
  void store.getState().recoverHistoryFromFiles();
  return store;
}
