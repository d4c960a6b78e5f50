import type { Result } from "../../services/result";
import type { AnnotationLayer } from "../model/annotationLayer";
import { normalizeBounds, type Bounds } from "../model/bounds";
import type { LayerService } from "../model/layerService";
import type { EditorStore } from "../store/editorStoreTypes";
import type { EditorTool } from "../store/editorTypes";

export interface ImagePoint {
  readonly x: number;
  readonly y: number;
}

/** Tools whose press starts a shape that becomes a layer on release. */
export type ShapeTool = "pen" | "line" | "arrow" | "rect" | "circle" | "callout" | "highlight" | "blur" | "blackout" | "noise";

const SHAPE_TOOLS: readonly EditorTool[] = ["pen", "line", "arrow", "rect", "circle", "callout", "highlight", "blur", "blackout", "noise"];

export function isShapeTool(tool: EditorTool): tool is ShapeTool {
  return SHAPE_TOOLS.includes(tool);
}

/** A drawing gesture under way: where it started, where the pointer is, and the samples so far. */
export interface PendingShape {
  readonly tool: ShapeTool;
  readonly start: ImagePoint;
  readonly current: ImagePoint;
  /** Flat x, y pairs: every sample for the pen, start and current point for the other tools. */
  readonly points: readonly number[];
}

export function startShape(tool: ShapeTool, point: ImagePoint): PendingShape {
  return { tool, start: point, current: point, points: [point.x, point.y] };
}

/** The pen keeps every sample (no thinning); other tools keep start and current point. */
export function extendShape(shape: PendingShape, point: ImagePoint): PendingShape {
  const points = shape.tool === "pen" ? [...shape.points, point.x, point.y] : [shape.start.x, shape.start.y, point.x, point.y];
  return { ...shape, current: point, points };
}

export const shapeBounds = (shape: PendingShape): Bounds =>
  normalizeBounds(shape.start.x, shape.start.y, shape.current.x, shape.current.y);

const MIN_BOX_SIDE = 2;
export const CALLOUT_MIN = { width: 30, height: 20 } as const;
export const CALLOUT_DEFAULT = { width: 160, height: 54 } as const;
export const CALLOUT_TAIL_OFFSET = { x: 20, y: 24 } as const;
export const CALLOUT_FILL = "#ffffff";
const CALLOUT_TEXT = "Comment";

/** A rectangle big enough to keep: wider or taller than two pixels. */
const bigEnough = (bounds: Bounds) => bounds.width > MIN_BOX_SIDE || bounds.height > MIN_BOX_SIDE;

/** The callout's box: the dragged rectangle when at least 30 × 20, else 160 × 54 from the start point. */
export function calloutBox(shape: PendingShape): Bounds {
  const dragged = shapeBounds(shape);
  if (dragged.width >= CALLOUT_MIN.width && dragged.height >= CALLOUT_MIN.height) return dragged;
  return { x: shape.start.x, y: shape.start.y, ...CALLOUT_DEFAULT };
}

export const calloutTail = (box: Bounds): ImagePoint => ({
  x: box.x + CALLOUT_TAIL_OFFSET.x,
  y: box.y + box.height + CALLOUT_TAIL_OFFSET.y,
});

type ToolSettings = Pick<
  EditorStore,
  "activeColor" | "activeStrokeWidth" | "activeShapeFillMode" | "activeFontSize" | "activeFontFamily" | "activeFontWeight"
>;

/**
 * The layer a finished shape becomes in the active colour and width, or null when the
 * gesture was too small to keep (a pen click, a box no bigger than 2 × 2).
 */
export function layerFromShape(shape: PendingShape, settings: ToolSettings, layers: LayerService): Result<AnnotationLayer> | null {
  const colour = settings.activeColor;
  const width = settings.activeStrokeWidth;
  const bounds = shapeBounds(shape);
  const { start, current } = shape;
  switch (shape.tool) {
    case "pen":
      return shape.points.length >= 4 ? layers.createPenLayer(shape.points, colour, width) : null;
    case "line":
      return layers.createLineLayer(start.x, start.y, current.x, current.y, colour, width);
    case "arrow":
      return layers.createArrowLayer(start.x, start.y, current.x, current.y, colour, width);
    case "rect":
    case "circle": {
      if (!bigEnough(bounds)) return null;
      const fill = settings.activeShapeFillMode === "filled" ? colour : "transparent";
      return shape.tool === "rect" ? layers.createRectLayer(bounds, colour, width, fill) : layers.createCircleLayer(bounds, colour, width, fill);
    }
    case "callout": {
      const box = calloutBox(shape);
      return layers.createCalloutLayer(box, CALLOUT_TEXT, colour, CALLOUT_FILL, calloutTail(box), settings.activeFontSize, settings.activeFontFamily, settings.activeFontWeight);
    }
    case "highlight":
      return bigEnough(bounds) ? layers.createHighlightLayer(bounds) : null;
    case "blur":
    case "blackout":
    case "noise":
      return bigEnough(bounds) ? layers.createLayer(shape.tool, bounds, { name: `manual-${shape.tool}` }) : null;
  }
}
