import type { AnnotationLayer } from "./annotationLayer";

const MIN_RESIZED_SIDE = 10;

/** Shifts the rectangle, every sample and a callout's pointer tip; nothing else changes. */
export function moveLayer(layer: AnnotationLayer, dx: number, dy: number): AnnotationLayer {
  const { bounds, points, tailX, tailY } = layer;
  return {
    ...layer,
    bounds: { ...bounds, x: bounds.x + dx, y: bounds.y + dy },
    ...(points === undefined ? {} : { points: points.map((value, index) => value + (index % 2 === 0 ? dx : dy)) }),
    ...(tailX === undefined ? {} : { tailX: tailX + dx }),
    ...(tailY === undefined ? {} : { tailY: tailY + dy }),
  };
}

/**
 * Changes only the rectangle, keeping its top-left corner: drawings (points), pointer tips and
 * font sizes stay as they are, so resizing a text does not scale its font.
 */
export function resizeLayer(layer: AnnotationLayer, width: number, height: number): AnnotationLayer {
  return {
    ...layer,
    bounds: {
      ...layer.bounds,
      width: Math.max(MIN_RESIZED_SIDE, Math.round(width)),
      height: Math.max(MIN_RESIZED_SIDE, Math.round(height)),
    },
    ...(layer.points === undefined ? {} : { points: [...layer.points] }),
  };
}
