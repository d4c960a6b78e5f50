import type { AnnotationLayer } from "../../editor/model/annotationLayer";
import type { Box } from "../detection/types";

/** Layer types whose boxes hide what lies beneath them. */
export const REDACTION_LAYER_TYPES: readonly string[] = ["blur", "blackout", "noise"];

const TALL_FACTOR = 1.25;
const TIGHT_FACTOR = 1.15;
const MIN_TIGHT_HEIGHT = 8;
const PADDING = 2;
const COVER_SLACK = 2;

/** The boxes of every redaction layer: the places already hidden. */
export function coveredBoxesOf(layers: readonly AnnotationLayer[]): Box[] {
  return layers.filter((layer) => REDACTION_LAYER_TYPES.includes(layer.type)).map((layer) => ({ ...layer.bounds }));
}

/** Whether two boxes share area, edges not counting. */
export function overlapsStrictly(a: Box, b: Box): boolean {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

/**
 * Fits a box to the words inside it, then pads it. A box much taller than its tallest word (a
 * line box that picked up a neighbour's ascenders) is cut down around its middle; the padding
 * keeps anti-aliased ink edges under the box without ever leaving the image at the top or left.
 */
export function tightenAndPad(box: Box, wordBoxes: readonly Box[]): Box {
  let { y, height } = box;
  const tallest = Math.max(0, ...wordBoxes.map((word) => word.height));
  if (wordBoxes.length > 0 && height > TALL_FACTOR * tallest) {
    const tight = Math.max(MIN_TIGHT_HEIGHT, Math.ceil(tallest * TIGHT_FACTOR));
    y = Math.max(0, Math.round(y + height / 2 - tight / 2));
    height = tight;
  }
  return {
    x: Math.max(0, box.x - PADDING),
    y: Math.max(0, y - PADDING),
    width: box.width + 2 * PADDING,
    height: height + 2 * PADDING,
  };
}

/** Tightens and pads a box against the words that overlap it. */
export function fitToWords(box: Box, words: readonly { readonly bounds: Box }[]): Box {
  return tightenAndPad(box, words.filter((word) => overlapsStrictly(word.bounds, box)).map((word) => word.bounds));
}

/** Whether some covered box reaches, within a little slack, over all four edges of the box. */
export function isCovered(box: Box, covered: readonly Box[]): boolean {
  return covered.some(
    (c) =>
      c.x <= box.x + COVER_SLACK &&
      c.y <= box.y + COVER_SLACK &&
      c.x + c.width >= box.x + box.width - COVER_SLACK &&
      c.y + c.height >= box.y + box.height - COVER_SLACK,
  );
}
