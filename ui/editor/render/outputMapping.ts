import type { Bounds } from "../model/bounds";
import type { FrameGeometry } from "../model/frameGeometry";

/** How image pixels map to output pixels: separate scales, offset by the content box. */
export interface OutputMapping {
  readonly sx: number;
  readonly sy: number;
  readonly left: number;
  readonly top: number;
}

export function outputMapping(geometry: FrameGeometry, imageWidth: number, imageHeight: number): OutputMapping {
  return {
    sx: geometry.contentWidth / imageWidth,
    sy: geometry.contentHeight / imageHeight,
    left: geometry.contentX,
    top: geometry.contentY,
  };
}

export function mapRect(mapping: OutputMapping, bounds: Bounds): Bounds {
  return {
    x: mapping.left + bounds.x * mapping.sx,
    y: mapping.top + bounds.y * mapping.sy,
    width: bounds.width * mapping.sx,
    height: bounds.height * mapping.sy,
  };
}

/** Flat x, y pairs mapped to output pixels. */
export function mapPoints(mapping: OutputMapping, points: readonly number[]): number[] {
  return points.map((value, index) =>
    index % 2 === 0 ? mapping.left + value * mapping.sx : mapping.top + value * mapping.sy,
  );
}

/** A stroke width in output pixels: the mean of both scales, never thinner than one pixel. */
export function exportLineWidth(mapping: OutputMapping, width: number): number {
  return Math.max(1, (width * (mapping.sx + mapping.sy)) / 2);
}

/** A rectangle rounded to whole pixels (left, top, width, height each rounded). */
export function roundRect(bounds: Bounds): Bounds {
  return {
    x: Math.round(bounds.x),
    y: Math.round(bounds.y),
    width: Math.round(bounds.width),
    height: Math.round(bounds.height),
  };
}
