/**
 * Outlines shared by the editor view (SVG) and the export (canvas, through Path2D), as SVG
 * path data in whatever units the caller works in. One source of geometry keeps both in step.
 */

export interface PathPoint {
  readonly x: number;
  readonly y: number;
}

/** A clockwise quarter-circle arc of radius r ending at (x, y); nothing when r is 0. */
function arcTo(r: number, x: number, y: number): string {
  return r > 0 ? ` A ${r} ${r} 0 0 1 ${x} ${y}` : ` L ${x} ${y}`;
}

/** The radius a rounded rectangle of this size can take: never negative, at most half a side. */
export function clampCornerRadius(radius: number, width: number, height: number): number {
  return Math.max(0, Math.min(radius, width / 2, height / 2));
}

/** Rectangle with tangent quarter-circle corners, starting at (x + r, y) and running clockwise. */
export function roundedRectPath(x: number, y: number, width: number, height: number, radius: number): string {
  const r = clampCornerRadius(radius, width, height);
  const right = x + width;
  const bottom = y + height;
  return (
    `M ${x + r} ${y} L ${right - r} ${y}` +
    arcTo(r, right, y + r) +
    ` L ${right} ${bottom - r}` +
    arcTo(r, right - r, bottom) +
    ` L ${x + r} ${bottom}` +
    arcTo(r, x, bottom - r) +
    ` L ${x} ${y + r}` +
    arcTo(r, x + r, y) +
    " Z"
  );
}

export const BUBBLE_POINTER_HALF_WIDTH = 8;
const BUBBLE_POINTER_INSET = 16;

/** Centre of the pointer's base on the bubble edge: a quarter in, kept 16 from either corner. */
export function bubblePointerBaseX(x: number, width: number): number {
  return Math.max(x + BUBBLE_POINTER_INSET, Math.min(x + width - BUBBLE_POINTER_INSET, x + width * 0.25));
}

/** True when the pointer leaves from the bottom edge: the tip is on or below the bottom line. */
export function bubblePointsDown(y: number, height: number, tipY: number): boolean {
  return tipY >= y + height;
}

/**
 * Speech bubble around a box with a 16-wide pointer to the tip. The pointer leaves from the
 * bottom edge when the tip is on or below it, from the top edge otherwise.
 */
export function speechBubblePath(
  x: number,
  y: number,
  width: number,
  height: number,
  tip: PathPoint,
  cornerRadius: number,
): string {
  const r = Math.min(cornerRadius, width / 2, height / 2);
  const right = x + width;
  const bottom = y + height;
  const base = bubblePointerBaseX(x, width);
  const left = base - BUBBLE_POINTER_HALF_WIDTH;
  const rightOfBase = base + BUBBLE_POINTER_HALF_WIDTH;
  const rightSide = arcTo(r, right, y + r) + ` L ${right} ${bottom - r}` + arcTo(r, right - r, bottom);
  const leftSide = ` L ${x + r} ${bottom}` + arcTo(r, x, bottom - r) + ` L ${x} ${y + r}` + arcTo(r, x + r, y) + " Z";
  if (bubblePointsDown(y, height, tip.y)) {
    return (
      `M ${x + r} ${y} L ${right - r} ${y}` +
      rightSide +
      ` L ${rightOfBase} ${bottom} L ${tip.x} ${tip.y} L ${left} ${bottom}` +
      leftSide
    );
  }
  return `M ${x + r} ${y} L ${left} ${y} L ${tip.x} ${tip.y} L ${rightOfBase} ${y} L ${right - r} ${y}` + rightSide + leftSide;
}

/** Open polyline through flat x, y pairs; empty for fewer than two numbers. */
export function polylinePath(points: readonly number[]): string {
  if (points.length < 2) return "";
  let path = `M ${points[0]} ${points[1]}`;
  for (let index = 2; index + 1 < points.length; index += 2) path += ` L ${points[index]} ${points[index + 1]}`;
  return path;
}

/** Closed polygon through the points. */
export function polygonPath(points: readonly PathPoint[]): string {
  return points.map((point, index) => `${index === 0 ? "M" : "L"} ${point.x} ${point.y}`).join(" ") + " Z";
}
