import type { MessageRecord } from "../../services/result";
import type { AnnotationLayer, FontStyle, TextAlign } from "../model/annotationLayer";
import type { FrameStyle } from "../model/frameStyle";
import type { EditorTool, RedactionMode, ShapeFillMode, ToolFontWeight } from "./editorTypes";

/**
 * The part of the editor state that undo restores. It shares the layer list and frame style
 * of the state it was taken from; both are never changed in place, so sharing is safe.
 */
export interface EditorSnapshot {
  readonly imageDataUrl: string | null;
  readonly imageNaturalWidth: number;
  readonly imageNaturalHeight: number;
  readonly layers: readonly AnnotationLayer[];
  readonly selectedLayerId: string | null;
  readonly frameStyle: FrameStyle;
  readonly activeTool: EditorTool;
  readonly activeColor: string;
  readonly activeStrokeWidth: number;
  readonly activeFontSize: number;
  readonly activeFontFamily: string;
  readonly activeFontWeight: ToolFontWeight;
  readonly activeFontStyle: FontStyle;
  readonly activeTextAlign: TextAlign;
  readonly activeShapeFillMode: ShapeFillMode;
  readonly editingLayerId: string | null;
  readonly emailHits: number;
  readonly redactionMode: RedactionMode;
  readonly statusMessage: MessageRecord | null;
  readonly activePresetId: string | null;
}

export const SNAPSHOT_FIELDS = [
  "imageDataUrl",
  "imageNaturalWidth",
  "imageNaturalHeight",
  "layers",
  "selectedLayerId",
  "frameStyle",
  "activeTool",
  "activeColor",
  "activeStrokeWidth",
  "activeFontSize",
  "activeFontFamily",
  "activeFontWeight",
  "activeFontStyle",
  "activeTextAlign",
  "activeShapeFillMode",
  "editingLayerId",
  "emailHits",
  "redactionMode",
  "statusMessage",
  "activePresetId",
] as const satisfies readonly (keyof EditorSnapshot)[];

export function takeSnapshot(state: EditorSnapshot): EditorSnapshot {
  const snapshot: Partial<Record<keyof EditorSnapshot, unknown>> = {};
  for (const field of SNAPSHOT_FIELDS) snapshot[field] = state[field];
  return snapshot as EditorSnapshot;
}

function sameSerialised(a: unknown, b: unknown): boolean {
  return a === b || JSON.stringify(a) === JSON.stringify(b);
}

function sameLayers(a: readonly AnnotationLayer[], b: readonly AnnotationLayer[]): boolean {
  if (a === b) return true;
  return a.length === b.length && a.every((layer, index) => sameSerialised(layer, b[index]));
}

/**
 * True when both snapshots serialise to the same text. Shared values are skipped by identity,
 * so the image data URL and unchanged layers are never serialised; only what a gesture
 * replaced is compared as text.
 */
export function snapshotsEqual(a: EditorSnapshot, b: EditorSnapshot): boolean {
  return SNAPSHOT_FIELDS.every((field) =>
    field === "layers" ? sameLayers(a.layers, b.layers) : sameSerialised(a[field], b[field]),
  );
}
