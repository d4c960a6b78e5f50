import type { EditorStore, OcrActions, OptionalFeatureActions } from "../../store/editorStoreTypes";

/** The actions the sidebar's redaction section offers a button for while the store has them. */
export type OptionalActionName = keyof Pick<OcrActions, "stopOcrScan"> | keyof Pick<OptionalFeatureActions, "addManualRedaction">;

export function optionalAction(state: EditorStore, name: OptionalActionName): (() => unknown) | null {
  return state[name] ?? null;
}

export function hasOptionalAction(state: EditorStore, name: OptionalActionName): boolean {
  return optionalAction(state, name) !== null;
}
