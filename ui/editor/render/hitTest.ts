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

function insideGlyphRun(point: PathPoint, measure: MeasureText, text: string, font: string, anchorX: number, baseline: number, align: string): boolean {
  if (text === "") return false;
  const extent = measure(text, font);
  const shift = align === "center" ? extent.width / 2 : align === "right" ? extent.width : 0;
  return insideRect(point, anchorX - shift, baseline - extent.ascent, extent.width, extent.ascent + extent.descent);
}

function hitsText(layer: AnnotationLayer, point: PathPoint, measure: MeasureText): boolean {
  const font: FontSpec = fontOf(layer, "text");
  const align = textAlignOf(layer);
  const anchor = lineAnchorX(layer.bounds, align);
  return splitLines(layer.text ?? "").some((line, index) =>
    insideGlyphRun(point, measure, line, cssFont(font, font.size), anchor, viewBaselineY(layer.bounds.y, font.size, index), align),
  );
}

function hitsCallout(layer: AnnotationLayer, point: PathPoint, measure: MeasureText): boolean {
  const { x, y, width, height } = layer.bounds;
  const half = strokeWidth(layer) / 2;
  if (insideRoundedRect(point, x - half, y - half, width + 2 * half, height + 2 * half, CORNER_RADIUS.callout + half)) return true;
  const tip = calloutTip(layer);
  const base = bubblePointerBaseX(x, width);
  const edge = bubblePointsDown(y, height, tip.y) ? y + height : y;
  const pointer = insideTriangle(point, tip, { x: base - BUBBLE_POINTER_HALF_WIDTH, y: edge }, { x: base + BUBBLE_POINTER_HALF_WIDTH, y: edge });
  if (pointer) return true;
  const font = fontOf(layer, "callout");
  const baseline = y + height / 2 + CALLOUT_BASELINE_OFFSET;
  return insideGlyphRun(point, measure, layer.text ?? "", cssFont(font, font.size, false), x + width / 2, baseline, "center");
}

function hitsSegment(layer: AnnotationLayer, point: PathPoint): boolean {
  const [x1 = 0, y1 = 0, x2 = 0, y2 = 0] = layer.points ?? [];
  if ((layer.points?.length ?? 0) < 4) return false;
  const width = strokeWidth(layer);
  if (distanceToSegment(point, { x: x1, y: y1 }, { x: x2, y: y2 }) <= width / 2) return true;
  return layer.type === "arrow" && insideTriangle(point, ...arrowHeadTriangle(x1, y1, x2, y2, width));
}

function hitsLayer(layer: AnnotationLayer, point: PathPoint, measure: MeasureText): boolean {
  const { x, y, width, height } = layer.bounds;
  const half = strokeWidth(layer) / 2;
  switch (layer.type) {
    case "pen":
      return distanceToPolyline(point, layer.points ?? []) <= half;
    case "line":
    case "arrow":
      return hitsSegment(layer, point);
    case "rect":
      return insideRoundedRect(point, x - half, y - half, width + 2 * half, height + 2 * half, CORNER_RADIUS.rect + half);
    case "circle":
      return insideEllipse(point, x + width / 2, y + height / 2, width / 2 + half, height / 2 + half);
    case "text":
      return hitsText(layer, point, measure);
    case "callout":
      return hitsCallout(layer, point, measure);
    case "step":
      return Math.hypot(point.x - (x + width / 2), point.y - (y + height / 2)) <= width / 2;
    case "highlight":
    case "blackout":
    case "noise":
    case "blur":
      return insideRect(point, x, y, width, height);
  }
}

/** The topmost visible layer painted under the point (the last in the list wins), or null. */
export function hitTestLayers(layers: readonly AnnotationLayer[], point: PathPoint, measure: MeasureText): AnnotationLayer | null {
  for (let index = layers.length - 1; index >= 0; index -= 1) {
    const layer = layers[index];
    if (layer !== undefined && layer.visible && hitsLayer(layer, point, measure)) return layer;
  }
  return null;
}

export const RESIZE_HANDLE = { offset: 3, size: 10, strokeWidth: 2, radius: 2 } as const;

/** True when the point is on the resize handle of the layer (its outline included). */
export function onResizeHandle(layer: AnnotationLayer, point: PathPoint): boolean {
  const { x, y, width, height } = layer.bounds;
  const half = RESIZE_HANDLE.strokeWidth / 2;
  const left = x + width - RESIZE_HANDLE.offset - half;
  const top = y + height - RESIZE_HANDLE.offset - half;
  return insideRect(point, left, top, RESIZE_HANDLE.size + 2 * half, RESIZE_HANDLE.size + 2 * half);
}
