import type { AnnotationLayer } from "../model/annotationLayer";
import type { Bounds } from "../model/bounds";
import { boxBlurRgba, exportBlurRadius } from "./boxBlur";
import { CORNER_RADIUS } from "./layerAppearance";
import { noisePixels } from "./noise";
import { mapRect, roundRect, type OutputMapping } from "./outputMapping";
import { roundedRectPath } from "./pathData";

const UNREADABLE_BLUR_FILL = "rgba(255, 255, 255, 0.4)";

/** Where layers may draw: the content box, in output pixels. */
export interface ContentBox {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

function intersect(a: Bounds, b: Bounds): Bounds | null {
  const x = Math.max(a.x, b.x);
  const y = Math.max(a.y, b.y);
  const right = Math.min(a.x + a.width, b.x + b.width);
  const bottom = Math.min(a.y + a.height, b.y + b.height);
  return right > x && bottom > y ? { x, y, width: right - x, height: bottom - y } : null;
}

function scratchCanvas(width: number, height: number): CanvasRenderingContext2D | null {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  return canvas.getContext("2d");
}

function readRegion(context: CanvasRenderingContext2D, region: Bounds): ImageData | null {
  try {
    return context.getImageData(region.x, region.y, region.width, region.height);
  } catch {
    return null;
  }
}

/**
 * Blurs what is already drawn under the layer (screenshot and lower layers) with the box blur.
 * The blur reads a margin around the layer so its edges blend, but only the layer's rounded
 * rectangle changes.
 */
export function drawExportBlur(context: CanvasRenderingContext2D, layer: AnnotationLayer, mapping: OutputMapping, content: ContentBox): void {
  const rect = roundRect(mapRect(mapping, layer.bounds));
  if (rect.width <= 0 || rect.height <= 0) return;
  const shape = new Path2D(roundedRectPath(rect.x, rect.y, rect.width, rect.height, CORNER_RADIUS.blur * mapping.sx));
  const { radius, margin } = exportBlurRadius(mapping.sx, mapping.sy);
  const grown = { x: rect.x - margin, y: rect.y - margin, width: rect.width + 2 * margin, height: rect.height + 2 * margin };
  const region = intersect(grown, roundRect(content));
  if (region === null) return;
  const pixels = readRegion(context, region);
  const scratch = pixels === null ? null : scratchCanvas(region.width, region.height);
  if (pixels === null || scratch === null) {
    context.fillStyle = UNREADABLE_BLUR_FILL;
    context.fill(shape);
    return;
  }
  boxBlurRgba(pixels.data, region.width, region.height, radius);
  scratch.putImageData(pixels, 0, 0);
  context.save();
  context.clip(shape);
  context.drawImage(scratch.canvas, region.x, region.y);
  context.restore();
}

/**
 * Covers the layer's rectangle with its noise pattern. The pixels are opaque and drawn without
 * the layer's opacity, so they replace what is there; like every layer they stay inside the
 * content box.
 */
export function drawExportNoise(context: CanvasRenderingContext2D, layer: AnnotationLayer, mapping: OutputMapping): void {
  const rect = roundRect(mapRect(mapping, layer.bounds));
  if (rect.width <= 0 || rect.height <= 0) return;
  const scratch = scratchCanvas(rect.width, rect.height);
  if (scratch === null) return;
  scratch.putImageData(new ImageData(noisePixels(layer.id, rect.width, rect.height), rect.width, rect.height), 0, 0);
  context.save();
  context.globalAlpha = 1;
  context.globalCompositeOperation = "source-over";
  context.drawImage(scratch.canvas, rect.x, rect.y);
  context.restore();
}
