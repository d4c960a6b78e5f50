import type { PathPoint } from "./pathData";

const HEAD_MIN_LENGTH = 14;
const HEAD_LENGTH_PER_WIDTH = 4;
const HEAD_HALF_ANGLE = Math.PI / 6;

/** Length of an arrow's head for a line of this width. */
export function arrowHeadLength(lineWidth: number): number {
  return Math.max(HEAD_MIN_LENGTH, HEAD_LENGTH_PER_WIDTH * lineWidth);
}

/**
 * The filled head at (x2, y2), pointing along the shaft. It keeps its full size when the shaft
 * is shorter than the head, and a zero-length arrow points right (atan2(0, 0) is 0).
 */
export function arrowHeadTriangle(x1: number, y1: number, x2: number, y2: number, lineWidth: number): [PathPoint, PathPoint, PathPoint] {
  const angle = Math.atan2(y2 - y1, x2 - x1);
  const length = arrowHeadLength(lineWidth);
  return [
    { x: x2, y: y2 },
    { x: x2 - length * Math.cos(angle - HEAD_HALF_ANGLE), y: y2 - length * Math.sin(angle - HEAD_HALF_ANGLE) },
    { x: x2 - length * Math.cos(angle + HEAD_HALF_ANGLE), y: y2 - length * Math.sin(angle + HEAD_HALF_ANGLE) },
  ];
}
