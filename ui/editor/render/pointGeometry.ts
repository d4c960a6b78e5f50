import type { PathPoint } from "./pathData";
import { clampCornerRadius } from "./pathData";

export function distanceToSegment(point: PathPoint, a: PathPoint, b: PathPoint): number {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const lengthSquared = dx * dx + dy * dy;
  const t = lengthSquared === 0 ? 0 : Math.max(0, Math.min(1, ((point.x - a.x) * dx + (point.y - a.y) * dy) / lengthSquared));
  return Math.hypot(point.x - (a.x + t * dx), point.y - (a.y + t * dy));
}

/** Distance from the point to an open polyline of flat x, y pairs (to its one point when it has one). */
export function distanceToPolyline(point: PathPoint, points: readonly number[]): number {
  if (points.length < 2) return Infinity;
  const at = (index: number): PathPoint => ({ x: points[index] ?? 0, y: points[index + 1] ?? 0 });
  let nearest = distanceToSegment(point, at(0), at(0));
  for (let index = 2; index + 1 < points.length; index += 2) {
    nearest = Math.min(nearest, distanceToSegment(point, at(index - 2), at(index)));
  }
  return nearest;
}

export function insideRect(point: PathPoint, x: number, y: number, width: number, height: number): boolean {
  return point.x >= x && point.x <= x + width && point.y >= y && point.y <= y + height;
}

/** Inside a rectangle with rounded corners of radius r (clamped as the outline clamps it). */
export function insideRoundedRect(point: PathPoint, x: number, y: number, width: number, height: number, radius: number): boolean {
  if (!insideRect(point, x, y, width, height)) return false;
  const r = clampCornerRadius(radius, width, height);
  const cx = Math.min(Math.max(point.x, x + r), x + width - r);
  const cy = Math.min(Math.max(point.y, y + r), y + height - r);
  return Math.hypot(point.x - cx, point.y - cy) <= r;
}

export function insideEllipse(point: PathPoint, cx: number, cy: number, rx: number, ry: number): boolean {
  if (rx <= 0 || ry <= 0) return false;
  const nx = (point.x - cx) / rx;
  const ny = (point.y - cy) / ry;
  return nx * nx + ny * ny <= 1;
}

export function insideTriangle(point: PathPoint, a: PathPoint, b: PathPoint, c: PathPoint): boolean {
  const side = (p: PathPoint, q: PathPoint) => (q.x - p.x) * (point.y - p.y) - (q.y - p.y) * (point.x - p.x);
  const d1 = side(a, b);
  const d2 = side(b, c);
  const d3 = side(c, a);
  const hasNegative = d1 < 0 || d2 < 0 || d3 < 0;
  const hasPositive = d1 > 0 || d2 > 0 || d3 > 0;
  return !(hasNegative && hasPositive);
}
