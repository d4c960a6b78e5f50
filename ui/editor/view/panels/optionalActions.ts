import type { EditorStore } from "../../store/editorStoreTypes";

/**
 * Store actions the recognition features add when they are built in: stopping a running OCR job
 * and placing a redaction box by hand. The sidebar looks them up when it draws and offers their
 * buttons only while the store has them.
 */
export type OptionalActionName = "stopOcrScan" | "addManualRedaction";

export function optionalAction(state: EditorStore, name: OptionalActionName): (() => unknown) | null {
  const candidate: unknown = (state as unknown as Partial<Record<string, unknown>>)[name];
  return typeof candidate === "function" ? (candidate as () => unknown) : null;
}

export function hasOptionalAction(state: EditorStore, name: OptionalActionName): boolean {
  return optionalAction(state, name) !== null;
}
