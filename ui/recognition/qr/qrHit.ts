import type { Bounds } from "../../editor/model/bounds";

/** A QR code found in the open image: its decoded text and the upright box around its corners. */
export interface QrHit {
  readonly id: string;
  readonly data: string;
  readonly bounds: Bounds;
}

export interface Point {
  readonly x: number;
  readonly y: number;
}

/** The axis-aligned box around a code's corner points, at least one pixel wide and high. */
export function boundsAroundCorners(corners: readonly Point[]): Bounds {
  const xs = corners.map((corner) => corner.x);
  const ys = corners.map((corner) => corner.y);
  const x = Math.min(...xs);
  const y = Math.min(...ys);
  return { x, y, width: Math.max(1, Math.max(...xs) - x), height: Math.max(1, Math.max(...ys) - y) };
}
