import { ok } from "../../services/result";
import type { AnnotationLayer } from "../model/annotationLayer";
import { takeSnapshot, type EditorSnapshot } from "./editorSnapshot";
import { CLEARED_IMAGE_STATE, createStartSnapshot } from "./editorState";
import type { DocumentActions, LoadImageOptions } from "./editorStoreTypes";
import { runDetached } from "./detached";
import type { ImageLoadedEvent, ImageSize } from "./ports";
import type { StoreContext } from "./storeContext";
import { undoService } from "./undoService";
import { markLoadStep } from "../../services/loadMarks";

const NO_LAYERS: readonly AnnotationLayer[] = [];

/** The snapshot fields a newly loaded image sets; everything else carries over. */
function loadedDocument(dataUrl: string, size: ImageSize, options: LoadImageOptions) {
  return {
    imageDataUrl: dataUrl,
    imageNaturalWidth: size.width,
    imageNaturalHeight: size.height,
    layers: NO_LAYERS,
    selectedLayerId: null,
    // The text editor would otherwise stay open on a layer the new image does not have.
    editingLayerId: null,
    emailHits: 0,
    activeTool: "select",
    statusMessage: options.status ?? null,
  } as const satisfies Partial<EditorSnapshot>;
}

export function createDocumentActions(ctx: StoreContext): DocumentActions {
  // Only the newest load request may put its image in place; reset and restore count as newer.
  let latestRequest = 0;
  // `loadCounter` at the start of the current undo history: older loads are no longer in it.
  let historyStart = 0;

  function startFollowers(event: ImageLoadedEvent): void {
    for (const follower of ctx.deps.hooks?.afterImageLoad ?? []) {
      runDetached("image load follow-up", () => follower(event, ctx.api));
    }
  }

  async function loadImageDataUrl(dataUrl: string, options: LoadImageOptions = {}): Promise<void> {
    const request = ++latestRequest;
    // The snapshot keeps the tool settings of the moment the load was asked for.
    const requested = takeSnapshot(ctx.get());
    const decoded = options.knownSize === undefined ? await ctx.deps.decodeImage(dataUrl) : ok(options.knownSize);
    markLoadStep("image-decoded");
    if (request !== latestRequest) return;
    if (!decoded.ok) {
      ctx.set({ statusMessage: { key: "status.failed_to_load_image" } });
      return;
    }
    const state = ctx.get();
    const document = loadedDocument(dataUrl, decoded.data, options);
    const snapshot = { ...requested, frameStyle: state.frameStyle, activePresetId: state.activePresetId, ...document };
    const loadCounter = state.loadCounter + 1;
    ctx.set({
      ...document,
      ...CLEARED_IMAGE_STATE,
      history: undoService.commit(state.history, snapshot),
      currentHistoryEntryId: null,
      loadCounter,
    });
    startFollowers({ dataUrl, ...decoded.data, source: options.source ?? "upload", loadCounter });
  }

  return {
    loadImageDataUrl,
    async importImageFile(file) {
      const prepared = await ctx.deps.prepareImportedImageFile(file);
      if (!prepared.ok) ctx.set({ statusMessage: prepared.error });
      else await loadImageDataUrl(prepared.data, { source: "upload" });
    },
    restoreDocument({ imageDataUrl, width, height, snapshot: stored, historyEntryId, status }) {
      latestRequest += 1;
      ctx.layers.reserveIds(stored.layers);
      const state = ctx.get();
      const snapshot: EditorSnapshot = {
        ...takeSnapshot(state),
        ...loadedDocument(imageDataUrl, { width, height }, { status: status ?? null }),
        layers: stored.layers,
        frameStyle: stored.frameStyle,
        activePresetId: null,
      };
      historyStart = state.loadCounter + 1;
      ctx.links.clear();
      if (historyEntryId !== null) ctx.links.link(imageDataUrl, historyEntryId);
      ctx.set({
        ...snapshot,
        ...CLEARED_IMAGE_STATE,
        history: undoService.createHistory(snapshot),
        currentHistoryEntryId: historyEntryId,
        loadCounter: historyStart,
      });
    },
    attachHistoryEntry(load, entryId, entries) {
      const state = ctx.get();
      const inUndoHistory = load.loadCounter > historyStart;
      if (inUndoHistory) ctx.links.link(load.dataUrl, entryId);
      const shown = inUndoHistory && state.imageDataUrl === load.dataUrl;
      ctx.set({ historyEntries: entries, ...(shown ? { currentHistoryEntryId: entryId } : {}) });
    },
    resetDocument() {
      latestRequest += 1;
      const state = ctx.get();
      const fresh = createStartSnapshot(ctx.presets.loadActiveSession());
      historyStart = state.loadCounter + 1;
      ctx.links.clear();
      ctx.set({
        ...fresh,
        ...CLEARED_IMAGE_STATE,
        history: undoService.createHistory(fresh),
        presets: ctx.presets.list(),
        historyEntries: ctx.deps.history?.list() ?? state.historyEntries,
        currentHistoryEntryId: null,
        leftPanel: null,
        ocrScanning: false,
        stepCounter: 1,
        loadCounter: historyStart,
      });
    },
  };
}
