import type { LayerType } from "../model/annotationLayer";
import type { Bounds } from "../model/bounds";

/** The drawing tools are the layer kinds; select and crop edit without drawing. */
export type EditorTool = "select" | "crop" | LayerType;

export type { RedactionMode } from "../../settings/settingsModel";
export type ShapeFillMode = "transparent" | "filled";
export type ToolFontWeight = "bold" | "normal";
export type LeftPanel = "history" | "layers";
export type OcrRedactGranularity = "word" | "sentence";
export type OcrTextViewMode = "chips" | "plain";

export interface CropSession {
  readonly active: boolean;
  readonly bounds: Bounds;
}

export type { CaptureEnvironment } from "../../capture/captureEnvironment";

// Records owned by the recognition and image-search features. The store only keeps and
// clears them; the owning features give them their shapes.
export type { StoredOcrResult as OcrResult } from "../../recognition/ocr/ocrToken";
export type { QrHit } from "../../recognition/qr/qrHit";
export interface LensSearchSession {
  /** The user is to drag the search rectangle. */
  readonly active: boolean;
}
