import type { Box } from "./types";

interface Placed {
  bounds: Box;
}

const lineTolerance = (a: Box, b: Box): number => Math.max(4, 0.5 * Math.min(a.height, b.height));

export const onSameLine = (a: Box, b: Box): boolean => Math.abs(a.y - b.y) <= lineTolerance(a, b);

export function compareReadingOrder(a: Box, b: Box): number {
  if (!onSameLine(a, b)) return a.y - b.y;
  return a.x - b.x;
}

/** Tokens grouped into lines of text, each line in reading order. */
export function groupIntoLines<T extends Placed>(tokens: readonly T[]): T[][] {
  const sorted = [...tokens].sort((a, b) => compareReadingOrder(a.bounds, b.bounds));
  const lines: T[][] = [];
  let previous: T | undefined;
  for (const token of sorted) {
    const line = lines[lines.length - 1];
    if (line && previous && onSameLine(previous.bounds, token.bounds)) line.push(token);
    else lines.push([token]);
    previous = token;
  }
  return lines;
}
