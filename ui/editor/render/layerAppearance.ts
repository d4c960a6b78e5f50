import type { AnnotationLayer, FontStyle, TextAlign } from "../model/annotationLayer";
import { DEFAULT_HIGHLIGHT_FILL } from "../model/layerFactory";

/**
 * The values each kind is drawn with when the layer leaves them out. The view and the export
 * differ in a few fallbacks (callout outline, text and step colours); `target` names which.
 */
export type RenderTarget = "view" | "export";

export const FALLBACK_STROKE = "#ef4444";
export const FALLBACK_STROKE_WIDTH = 3;
export const DEFAULT_FONT_FAMILY = "Inter, system-ui, sans-serif";
export const CALLOUT_TEXT_COLOR = "#111827";
export const STEP_TEXT_COLOR = "#ffffff";
export const BLACKOUT_COLOR = "#000000";
const CALLOUT_FILL = "#ffffff";
const CALLOUT_EXPORT_STROKE = "#7c5cfc";

export const CORNER_RADIUS = { rect: 6, highlight: 4, blur: 4, callout: 8 } as const;

export interface FontSpec {
  readonly size: number;
  readonly weight: string;
  readonly family: string;
  readonly style: FontStyle;
}

const FONT_DEFAULTS = {
  text: { size: 24, weight: "bold" },
  callout: { size: 14, weight: "600" },
  step: { size: 12, weight: "700" },
} as const;

export const strokeColor = (layer: AnnotationLayer): string => layer.stroke ?? FALLBACK_STROKE;
export const strokeWidth = (layer: AnnotationLayer): number => layer.strokeWidth ?? FALLBACK_STROKE_WIDTH;
export const highlightFill = (layer: AnnotationLayer): string => layer.fill ?? DEFAULT_HIGHLIGHT_FILL;

/** The fill of a rect or circle, or null when it is drawn as an outline only. */
export function shapeFill(layer: AnnotationLayer): string | null {
  return layer.fill === undefined || layer.fill === "transparent" ? null : layer.fill;
}

export const stepDiscColor = (layer: AnnotationLayer): string => layer.fill ?? layer.stroke ?? FALLBACK_STROKE;
export const calloutFill = (layer: AnnotationLayer): string => layer.fill ?? CALLOUT_FILL;

export function calloutStroke(layer: AnnotationLayer, target: RenderTarget): string {
  return layer.stroke ?? (target === "view" ? FALLBACK_STROKE : CALLOUT_EXPORT_STROKE);
}

export function textColor(layer: AnnotationLayer, target: RenderTarget): string {
  return layer.stroke ?? (target === "export" ? layer.fill : undefined) ?? FALLBACK_STROKE;
}

export const blackoutFill = (layer: AnnotationLayer, target: RenderTarget): string =>
  target === "export" ? (layer.fill ?? BLACKOUT_COLOR) : BLACKOUT_COLOR;

export function fontOf(layer: AnnotationLayer, kind: keyof typeof FONT_DEFAULTS): FontSpec {
  const defaults = FONT_DEFAULTS[kind];
  return {
    size: layer.fontSize ?? defaults.size,
    weight: layer.fontWeight ?? defaults.weight,
    family: layer.fontFamily ?? DEFAULT_FONT_FAMILY,
    style: layer.fontStyle ?? "normal",
  };
}

export const textAlignOf = (layer: AnnotationLayer): TextAlign => layer.textAlign ?? "left";

/** The tip of a callout's pointer: stored, else 20 in from the left and 24 below the box. */
export function calloutTip(layer: AnnotationLayer): { x: number; y: number } {
  const { x, y, height } = layer.bounds;
  return { x: layer.tailX ?? x + 20, y: layer.tailY ?? y + height + 24 };
}

/** CSS font shorthand: style, weight, size in px, family. */
export function cssFont(font: FontSpec, size: number, withStyle = true): string {
  return `${withStyle ? `${font.style} ` : ""}${font.weight} ${size}px ${font.family}`;
}
