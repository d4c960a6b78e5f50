import type { Bounds } from "./bounds";

export type LayerType =
  | "pen"
  | "line"
  | "arrow"
  | "rect"
  | "circle"
  | "text"
  | "callout"
  | "step"
  | "highlight"
  | "blur"
  | "blackout"
  | "noise";

export type FontWeight = "normal" | "bold" | "600" | "700";
export type FontStyle = "normal" | "italic";
export type TextAlign = "left" | "center" | "right";

/**
 * One annotation on the screenshot. Coordinates are pixels of the full-size image.
 * Fields a kind does not use are absent (never null), and records are never changed in place.
 */
export interface AnnotationLayer {
  readonly id: string;
  readonly type: LayerType;
  readonly name: string;
  readonly visible: boolean;
  readonly locked: boolean;
  readonly bounds: Bounds;
  readonly points?: readonly number[];
  readonly text?: string;
  readonly stroke?: string;
  readonly strokeWidth?: number;
  readonly fill?: string;
  readonly opacity?: number;
  readonly fontSize?: number;
  readonly fontFamily?: string;
  readonly fontWeight?: FontWeight;
  readonly fontStyle?: FontStyle;
  readonly textAlign?: TextAlign;
  readonly tailX?: number;
  readonly tailY?: number;
}

/** Everything a creator may set besides id, type and bounds. */
export type LayerOptions = Partial<Omit<AnnotationLayer, "id" | "type" | "bounds">>;

/** A change merged into an existing layer; the id is the layer's identity and cannot be patched. */
export type LayerPatch = Partial<Omit<AnnotationLayer, "id">>;

/** The record's fields in their stored order, so equal layers serialise to equal text. */
export const LAYER_FIELD_ORDER = [
  "id",
  "type",
  "name",
  "visible",
  "locked",
  "bounds",
  "points",
  "text",
  "stroke",
  "strokeWidth",
  "fill",
  "opacity",
  "fontSize",
  "fontFamily",
  "fontWeight",
  "fontStyle",
  "textAlign",
  "tailX",
  "tailY",
] as const satisfies readonly (keyof AnnotationLayer)[];

const DEFAULT_LAYER_NAMES: Readonly<Record<LayerType, string>> = {
  pen: "Pen",
  line: "Line",
  arrow: "Arrow",
  rect: "Rectangle",
  circle: "Circle",
  text: "Text",
  callout: "Comment",
  step: "Step",
  highlight: "Highlight",
  blur: "Blur",
  blackout: "Blackout",
  noise: "Noise",
};

/** The label a new layer gets when its creator is given none; types read from storage may be unknown. */
export function defaultLayerName(type: string): string {
  return Object.hasOwn(DEFAULT_LAYER_NAMES, type) ? DEFAULT_LAYER_NAMES[type as LayerType] : "Layer";
}

/** Rebuilds a record with its fields in stored order, dropping fields set to undefined. */
export function orderLayerFields(record: AnnotationLayer): AnnotationLayer {
  const ordered: Record<string, unknown> = {};
  for (const field of LAYER_FIELD_ORDER) {
    const value = record[field];
    if (value !== undefined) ordered[field] = value;
  }
  return ordered as unknown as AnnotationLayer;
}
