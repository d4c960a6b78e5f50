import { fail, ok, type Result } from "../../services/result";
import {
  defaultLayerName,
  orderLayerFields,
  type AnnotationLayer,
  type FontStyle,
  type FontWeight,
  type LayerOptions,
  type LayerType,
  type TextAlign,
} from "./annotationLayer";
import { computeBoundsFromPoints, copyBounds, normalizeBounds, type Bounds } from "./bounds";
import type { LayerIdSequence } from "./layerIds";

export const DEFAULT_STEP_SIZE = 28;
export const DEFAULT_HIGHLIGHT_FILL = "rgba(250, 204, 21, 0.4)";
const HIGHLIGHT_OPACITY = 0.8;
const BLACKOUT_FILL = "#000000";
const STEP_FONT_FAMILY = "Inter, system-ui, sans-serif";

export interface Point {
  readonly x: number;
  readonly y: number;
}

function kindDefaults(type: LayerType): LayerOptions {
  return type === "blackout" ? { fill: BLACKOUT_FILL } : {};
}

export function createLayerFactory(ids: LayerIdSequence) {
  function createLayer(type: LayerType, bounds: Bounds, options: LayerOptions = {}): Result<AnnotationLayer> {
    if (bounds.width < 0 || bounds.height < 0) return fail("errors.layer_bounds_cannot_be_negative");
    const given = Object.fromEntries(Object.entries(options).filter(([, value]) => value !== undefined));
    const record = {
      ...kindDefaults(type),
      ...given,
      id: ids.next(),
      type,
      name: options.name ?? defaultLayerName(type),
      visible: options.visible ?? true,
      locked: options.locked ?? false,
      bounds: copyBounds(bounds),
      opacity: options.opacity ?? 1,
      ...(options.points === undefined ? {} : { points: [...options.points] }),
    } as AnnotationLayer;
    return ok(orderLayerFields(record));
  }

  function createPenLayer(points: readonly number[], stroke: string, strokeWidth: number): Result<AnnotationLayer> {
    if (points.length < 2) return fail("errors.pen_layer_requires_at_least_one_coordinate_point");
    return createLayer("pen", computeBoundsFromPoints(points), { points, stroke, strokeWidth });
  }

  function createSegmentLayer(type: "line" | "arrow") {
    return (x1: number, y1: number, x2: number, y2: number, stroke: string, strokeWidth: number) =>
      createLayer(type, normalizeBounds(x1, y1, x2, y2), { points: [x1, y1, x2, y2], stroke, strokeWidth });
  }

  function createShapeLayer(type: "rect" | "circle") {
    return (bounds: Bounds, stroke: string, strokeWidth: number, fill: string) =>
      createLayer(type, bounds, { stroke, strokeWidth, fill });
  }

  function createTextLayer(
    bounds: Bounds,
    text: string,
    colour: string,
    fontSize: number,
    fontFamily: string,
    fontWeight: FontWeight,
    fontStyle: FontStyle,
    textAlign: TextAlign,
  ): Result<AnnotationLayer> {
    return createLayer("text", bounds, {
      text,
      stroke: colour,
      fill: colour,
      fontSize,
      fontFamily,
      fontWeight,
      fontStyle,
      textAlign,
    });
  }

  function createCalloutLayer(
    bounds: Bounds,
    text: string,
    stroke: string,
    fill: string,
    tail: Point,
    fontSize: number,
    fontFamily: string,
    fontWeight: FontWeight,
  ): Result<AnnotationLayer> {
    return createLayer("callout", bounds, {
      text,
      stroke,
      fill,
      fontSize,
      fontFamily,
      fontWeight,
      tailX: tail.x,
      tailY: tail.y,
    });
  }

  function createStepLayer(
    centreX: number,
    centreY: number,
    number: number,
    colour: string,
    size: number = DEFAULT_STEP_SIZE,
  ): Result<AnnotationLayer> {
    if (!Number.isFinite(number) || number < 1) return fail("errors.step_number_must_be_a_positive_integer");
    const label = String(Math.trunc(number));
    const bounds = { x: Math.round(centreX - size / 2), y: Math.round(centreY - size / 2), width: size, height: size };
    return createLayer("step", bounds, {
      name: `Step ${label}`,
      text: label,
      stroke: colour,
      strokeWidth: 0,
      fill: colour,
      fontSize: Math.max(12, Math.round(size * 0.45)),
      fontFamily: STEP_FONT_FAMILY,
      fontWeight: "700",
      textAlign: "center",
    });
  }

  function createHighlightLayer(bounds: Bounds, fill: string = DEFAULT_HIGHLIGHT_FILL): Result<AnnotationLayer> {
    return createLayer("highlight", bounds, { fill, opacity: HIGHLIGHT_OPACITY });
  }

  return {
    createLayer,
    createPenLayer,
    createLineLayer: createSegmentLayer("line"),
    createArrowLayer: createSegmentLayer("arrow"),
    createRectLayer: createShapeLayer("rect"),
    createCircleLayer: createShapeLayer("circle"),
    createTextLayer,
    createCalloutLayer,
    createStepLayer,
    createHighlightLayer,
  };
}
