import type { Bounds } from "../../editor/model/bounds";
import type { OcrToken } from "./ocrToken";

/** Two tops this close (and never less than 4 pixels) are one line: half the smaller height. */
const MIN_LINE_TOLERANCE = 4;
const LINE_TOLERANCE_SHARE = 0.5;
/** A gap wider than this share of the previous word's height is a space. */
const SPACE_GAP_SHARE = 0.35;

export function tokenBounds(token: OcrToken): Bounds {
  if (token.bounds !== undefined) return token.bounds;
  const { x0, y0, x1, y1 } = token.bbox;
  return { x: x0, y: y0, width: Math.max(0, x1 - x0), height: Math.max(0, y1 - y0) };
}

function lineTolerance(a: Bounds, b: Bounds): number {
  return Math.max(MIN_LINE_TOLERANCE, LINE_TOLERANCE_SHARE * Math.min(a.height, b.height));
}

function boundsOnSameLine(a: Bounds, b: Bounds): boolean {
  return Math.abs(a.y - b.y) <= lineTolerance(a, b);
}

export function compareReadingOrder(a: OcrToken, b: OcrToken): number {
  const first = tokenBounds(a);
  const second = tokenBounds(b);
  if (!boundsOnSameLine(first, second)) return first.y - second.y;
  return first.x - second.x;
}

function inReadingOrder(tokens: readonly OcrToken[]): OcrToken[] {
  return [...tokens].sort(compareReadingOrder);
}

/** The topmost token under a point, edges included: later tokens lie over earlier ones. */
export function hitTestToken(tokens: readonly OcrToken[], x: number, y: number): OcrToken | null {
  for (const token of [...tokens].reverse()) {
    const box = tokenBounds(token);
    if (x >= box.x && x <= box.x + box.width && y >= box.y && y <= box.y + box.height) return token;
  }
  return null;
}

/** Tokens overlapping the rectangle with a positive area, in reading order; a flat rectangle selects none. */
export function tokensInRect(tokens: readonly OcrToken[], rect: Bounds): OcrToken[] {
  const left = Math.min(rect.x, rect.x + rect.width);
  const top = Math.min(rect.y, rect.y + rect.height);
  const right = left + Math.abs(rect.width);
  const bottom = top + Math.abs(rect.height);
  if (right === left || bottom === top) return [];
  const inside = tokens.filter((token) => {
    const box = tokenBounds(token);
    return box.x < right && box.x + box.width > left && box.y < bottom && box.y + box.height > top;
  });
  return inReadingOrder(inside);
}

/** The tokens as text: one line per line of words, a space where the gap between two words is wide. */
export function joinTokenTexts(tokens: readonly OcrToken[]): string {
  let text = "";
  let previous: Bounds | null = null;
  for (const token of inReadingOrder(tokens)) {
    const current = tokenBounds(token);
    const before = previous;
    previous = current;
    if (before === null) {
      text = token.text;
      continue;
    }
    if (!boundsOnSameLine(before, current)) {
      text += `\n${token.text}`;
      continue;
    }
    const gap = current.x - (before.x + before.width);
    text += gap > SPACE_GAP_SHARE * before.height ? ` ${token.text}` : token.text;
  }
  return text;
}

export function tokensOnSameLine(tokens: readonly OcrToken[], token: OcrToken): OcrToken[] {
  const box = tokenBounds(token);
  return inReadingOrder(tokens.filter((candidate) => boundsOnSameLine(tokenBounds(candidate), box)));
}

/** Lines in reading order: a token joins the line of the token before it when their tops are close. */
export function groupTokensByLine(tokens: readonly OcrToken[]): OcrToken[][] {
  const lines: OcrToken[][] = [];
  let line: OcrToken[] = [];
  let previous: Bounds | null = null;
  for (const token of inReadingOrder(tokens)) {
    const box = tokenBounds(token);
    if (previous === null || !boundsOnSameLine(previous, box)) {
      line = [];
      lines.push(line);
    }
    line.push(token);
    previous = box;
  }
  return lines;
}

/** The smallest rectangle around every token, at least one pixel wide and high; none without tokens. */
export function unionTokenBounds(tokens: readonly OcrToken[]): Bounds | null {
  if (tokens.length === 0) return null;
  const boxes = tokens.map(tokenBounds);
  const left = Math.min(...boxes.map((box) => box.x));
  const top = Math.min(...boxes.map((box) => box.y));
  const right = Math.max(...boxes.map((box) => box.x + box.width));
  const bottom = Math.max(...boxes.map((box) => box.y + box.height));
  return { x: left, y: top, width: Math.max(1, right - left), height: Math.max(1, bottom - top) };
}
