import type { Box, DetectionToken, OcrWord } from "./types";

export function wordBounds(word: OcrWord): Box {
  const { x0, y0, x1, y1 } = word.bbox;
  return { x: x0, y: y0, width: Math.max(1, x1 - x0), height: Math.max(1, y1 - y0) };
}

/** The words' texts joined by single spaces, and one detection token per word placed in that text. */
export function buildTokensFromWords(words: readonly OcrWord[]): { text: string; tokens: DetectionToken[] } {
  const tokens: DetectionToken[] = [];
  let offset = 0;
  for (const word of words) {
    tokens.push({ text: word.text, bbox: word.bbox, start: offset, end: offset + word.text.length, bounds: wordBounds(word) });
    offset += word.text.length + 1;
  }
  return { text: words.map((word) => word.text).join(" "), tokens };
}
