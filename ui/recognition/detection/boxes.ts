import type { Box } from "./types";

const area = (box: Box): number => Math.max(0, box.width) * Math.max(0, box.height);

function intersection(a: Box, b: Box): Box | null {
  const left = Math.max(a.x, b.x);
  const top = Math.max(a.y, b.y);
  const right = Math.min(a.x + a.width, b.x + b.width);
  const bottom = Math.min(a.y + a.height, b.y + b.height);
  if (right < left || bottom < top) return null;
  return { x: left, y: top, width: right - left, height: bottom - top };
}

const GROW = 4;

/** Whether two boxes cover the same thing: close together and sharing at least half of the smaller one. */
export function boxesOverlap(a: Box, b: Box): boolean {
  const grown = { x: a.x - GROW, y: a.y - GROW, width: a.width + 2 * GROW, height: a.height + 2 * GROW };
  if (!intersection(grown, b)) return false;
  const smaller = Math.min(area(a), area(b));
  if (smaller === 0) return true;
  return area(intersection(a, b) ?? { x: 0, y: 0, width: 0, height: 0 }) >= smaller / 2;
}

/** Whether b follows a closely enough on a line to belong to the same value. */
export function isAdjacent(a: Box, b: Box): boolean {
  const gap = b.x - (a.x + a.width);
  return gap <= 2.5 * Math.max(a.height, b.height);
}

export function unionBoxes(boxes: readonly Box[]): Box | null {
  if (boxes.length === 0) return null;
  const left = Math.min(...boxes.map((b) => b.x));
  const top = Math.min(...boxes.map((b) => b.y));
  const right = Math.max(...boxes.map((b) => b.x + b.width));
  const bottom = Math.max(...boxes.map((b) => b.y + b.height));
  return { x: left, y: top, width: Math.max(1, right - left), height: Math.max(1, bottom - top) };
}

const union2 = (a: Box, b: Box): Box => unionBoxes([a, b]) ?? a;

/** Merges boxes that cover the same thing, keeping the order of first appearance. */
export function mergeBoxes(boxes: readonly Box[]): Box[] {
  if (boxes.length <= 1) return boxes.map((box) => ({ ...box }));
  const kept: Box[] = [];
  for (const box of boxes) {
    const k = kept.findIndex((candidate) => boxesOverlap(candidate, box));
    if (k < 0) {
      kept.push({ ...box });
      continue;
    }
    let merged = union2(kept[k] as Box, box);
    for (let m = kept.length - 1; m > k; m--) {
      const other = kept[m] as Box;
      if (boxesOverlap(merged, other)) {
        merged = union2(merged, other);
        kept.splice(m, 1);
      }
    }
    kept[k] = merged;
  }
  return kept;
}
