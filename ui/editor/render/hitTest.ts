import type { AnnotationLayer } from "../model/annotationLayer";
import { arrowHeadTriangle } from "./arrowHead";
import {
  CORNER_RADIUS,
  calloutTip,
  cssFont,
  fontOf,
  strokeWidth,
  textAlignOf,
  type FontSpec,
} from "./layerAppearance";
import { BUBBLE_POINTER_HALF_WIDTH, bubblePointerBaseX, bubblePointsDown, type PathPoint } from "./pathData";
import {
  distanceToPolyline,
  distanceToSegment,
  insideEllipse,
  insideRect,
  insideRoundedRect,
  insideTriangle,
} from "./pointGeometry";
import { lineAnchorX, splitLines, viewBaselineY } from "./textLayout";

/** Size of a text run as the view draws it, from the baseline up (ascent) and down (descent). */
export interface TextExtent {
  readonly width: number;
  readonly ascent: number;
  readonly descent: number;
}

export type MeasureText = (text: string, font: string) => TextExtent;

/** View layout of a callout's one line of text: centred, baseline 5 below the box centre. */
export const CALLOUT_BASELINE_OFFSET = 5;

/**
 * The least distance, in screen pixels, by which a press may miss a thin stroke or a small
 * mark and still take it, on each side and at any zoom.
 */
export const MIN_HIT_SCREEN_PX = 6;

/** `MIN_HIT_SCREEN_PX` in image pixels at this view scale (screen pixels per image pixel). */
export function hitSlop(viewScale: number): number {
  return Number.isFinite(viewScale) && viewScale > 0 ? MIN_HIT_SCREEN_PX / viewScale : MIN_HIT_SCREEN_PX;
}

function insideGlyphRun(point: PathPoint, measure: MeasureText, text: string, font: string, anchorX: number, baseline: number, align: string, slop: number): boolean {
  if (text === "") return false;
  const extent = measure(text, font);
  const shift = align === "center" ? extent.width / 2 : align === "right" ? extent.width : 0;
  return insideRect(point, anchorX - shift - slop, baseline - extent.ascent - slop, extent.width + 2 * slop, extent.ascent + extent.descent + 2 * slop);
}

function hitsText(layer: AnnotationLayer, point: PathPoint, measure: MeasureText, slop: number): boolean {
  const font: FontSpec = fontOf(layer, "text");
  const align = textAlignOf(layer);
  const anchor = lineAnchorX(layer.bounds, align);
  return splitLines(layer.text ?? "").some((line, index) =>
    insideGlyphRun(point, measure, line, cssFont(font, font.size), anchor, viewBaselineY(layer.bounds.y, font.size, index), align, slop),
  );
}

function hitsCallout(layer: AnnotationLayer, point: PathPoint, measure: MeasureText, slop: number): boolean {
  const { x, y, width, height } = layer.bounds;
  const half = Math.max(strokeWidth(layer) / 2, slop);
  if (insideRoundedRect(point, x - half, y - half, width + 2 * half, height + 2 * half, CORNER_RADIUS.callout + half)) return true;
  const tip = calloutTip(layer);
  const base = bubblePointerBaseX(x, width);
  const edge = bubblePointsDown(y, height, tip.y) ? y + height : y;
  const pointer = insideTriangle(point, tip, { x: base - BUBBLE_POINTER_HALF_WIDTH, y: edge }, { x: base + BUBBLE_POINTER_HALF_WIDTH, y: edge });
  if (pointer || Math.hypot(point.x - tip.x, point.y - tip.y) <= slop) return true;
  const font = fontOf(layer, "callout");
  const baseline = y + height / 2 + CALLOUT_BASELINE_OFFSET;
  return insideGlyphRun(point, measure, layer.text ?? "", cssFont(font, font.size, false), x + width / 2, baseline, "center", slop);
}

function hitsSegment(layer: AnnotationLayer, point: PathPoint, slop: number): boolean {
  const [x1 = 0, y1 = 0, x2 = 0, y2 = 0] = layer.points ?? [];
  if ((layer.points?.length ?? 0) < 4) return false;
  const width = strokeWidth(layer);
  if (distanceToSegment(point, { x: x1, y: y1 }, { x: x2, y: y2 }) <= Math.max(width / 2, slop)) return true;
  return layer.type === "arrow" && insideTriangle(point, ...arrowHeadTriangle(x1, y1, x2, y2, width));
}

function hitsLayer(layer: AnnotationLayer, point: PathPoint, measure: MeasureText, slop: number): boolean {
  const { x, y, width, height } = layer.bounds;
  const half = Math.max(strokeWidth(layer) / 2, slop);
  switch (layer.type) {
    case "pen":
      return distanceToPolyline(point, layer.points ?? []) <= half;
    case "line":
    case "arrow":
      return hitsSegment(layer, point, slop);
    case "rect":
      return insideRoundedRect(point, x - half, y - half, width + 2 * half, height + 2 * half, CORNER_RADIUS.rect + half);
    case "circle":
      return insideEllipse(point, x + width / 2, y + height / 2, width / 2 + half, height / 2 + half);
    case "text":
      return hitsText(layer, point, measure, slop);
    case "callout":
      return hitsCallout(layer, point, measure, slop);
    case "step":
      return Math.hypot(point.x - (x + width / 2), point.y - (y + height / 2)) <= Math.max(width / 2, slop);
    case "highlight":
    case "blackout":
    case "noise":
    case "blur":
      return insideRect(point, x - slop, y - slop, width + 2 * slop, height + 2 * slop);
  }
}

/**
 * The topmost visible layer painted under the point (the last in the list wins), or null.
 * `slop` (image pixels, see `hitSlop`) widens every hit area that is narrower than it.
 */
export function hitTestLayers(layers: readonly AnnotationLayer[], point: PathPoint, measure: MeasureText, slop = 0): AnnotationLayer | null {
  for (let index = layers.length - 1; index >= 0; index -= 1) {
    const layer = layers[index];
    if (layer !== undefined && layer.visible && hitsLayer(layer, point, measure, slop)) return layer;
  }
  return null;
}

export const RESIZE_HANDLE = { offset: 3, size: 10, strokeWidth: 2, radius: 2 } as const;

/** Where the resize handle of a layer is drawn, in image pixels: square, `size` on each side. */
export interface HandleBox {
  readonly x: number;
  readonly y: number;
  readonly size: number;
}

/**
 * The resize handle at the layer's bottom-right corner. It is `RESIZE_HANDLE.size` image pixels
 * across, or `2 × slop` when that is larger, so that on screen it never shrinks below twice
 * `MIN_HIT_SCREEN_PX`; it overlaps the corner by the same share of its size at any size.
 */
export function resizeHandleBox(layer: AnnotationLayer, slop = 0): HandleBox {
  const { x, y, width, height } = layer.bounds;
  const size = Math.max(RESIZE_HANDLE.size, 2 * slop);
  const overlap = (RESIZE_HANDLE.offset / RESIZE_HANDLE.size) * size;
  return { x: x + width - overlap, y: y + height - overlap, size };
}

/** True when the point is on the resize handle of the layer (its outline included). */
export function onResizeHandle(layer: AnnotationLayer, point: PathPoint, slop = 0): boolean {
  const handle = resizeHandleBox(layer, slop);
  const half = (RESIZE_HANDLE.strokeWidth * handle.size) / RESIZE_HANDLE.size / 2;
  return insideRect(point, handle.x - half, handle.y - half, handle.size + 2 * half, handle.size + 2 * half);
}
