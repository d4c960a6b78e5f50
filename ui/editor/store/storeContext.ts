import type { FrameStyle } from "../model/frameStyle";
import type { LayerService } from "../model/layerService";
import type { PresetService } from "../model/presetService";
import { takeSnapshot } from "./editorSnapshot";
import type { EditorFields, EditorStore, EditorStoreApi } from "./editorStoreTypes";
import type { HistoryLinks } from "./historyLinks";
import type { EditorStoreDeps } from "./ports";
import { undoService } from "./undoService";

/** What every group of actions works with: the store itself and the services behind it. */
export interface StoreContext {
  readonly get: () => EditorStore;
  readonly set: (changes: Partial<EditorFields>) => void;
  readonly api: EditorStoreApi;
  readonly layers: LayerService;
  readonly presets: PresetService;
  readonly links: HistoryLinks;
  readonly deps: EditorStoreDeps;
}

/**
 * Publishes the changes as one undo step: the current snapshot with the changes laid over it
 * becomes the new present. Unchanged layer lists and styles are shared, not copied.
 */
export function commitChanges(ctx: StoreContext, changes: Partial<EditorFields>): void {
  const state = ctx.get();
  const snapshot = takeSnapshot({ ...state, ...changes });
  ctx.set({ ...changes, history: undoService.commit(state.history, snapshot) });
}

/**
 * Remembers the style in use across restarts. A refused write is not reported: the style
 * stays in force for this run, and a message on every slider step would drown the status.
 */
export function rememberStyle(ctx: StoreContext, activePresetId: string | null, style: FrameStyle): void {
  ctx.presets.saveActiveSession(activePresetId, style);
}
