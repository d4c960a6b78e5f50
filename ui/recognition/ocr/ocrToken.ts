import type { Bounds } from "../../editor/model/bounds";

/** A recognised word and its box in pixels of the image at its natural size (x0/y0 top-left). */
export interface OcrToken {
  readonly text: string;
  readonly bbox: { readonly x0: number; readonly y0: number; readonly x1: number; readonly y1: number };
  /** Offsets into a joined text and the box as a rectangle, carried by tokens built for detection. */
  readonly start?: number;
  readonly end?: number;
  readonly bounds?: Bounds;
}

/** What one recognition gives: the engine's full text and its words in engine order. */
export interface OcrRecognition {
  readonly text: string;
  readonly tokens: readonly OcrToken[];
}

/** A recognition kept by the editor, tied to the image it was made from. */
export interface StoredOcrResult extends OcrRecognition {
  readonly imageFingerprint: string;
}
