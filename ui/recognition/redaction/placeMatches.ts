import type { AnnotationLayer } from "../../editor/model/annotationLayer";
import type { RedactionMode } from "../../settings/settingsModel";
import { ok, type Result } from "../../services/result";
import { mergeBoxes } from "../detection/boxes";
import { buildTokensFromWords } from "../detection/tokens";
import type { OcrWord, SensitiveMatch } from "../detection/types";
import { coveredBoxesOf, fitToWords, isCovered } from "./boxFitting";
import { matchKey } from "./matchKey";
import { resolveMatchBoundsList } from "./matchBounds";
import { createRedactionLayer, type RedactionLayerMaker } from "./redactionLayers";

/**
 * Covers every match with redaction layers of the style, on top of the given layers. A place that
 * a redaction box already hides gets no second box, so scanning an image again adds nothing.
 * A layer that cannot be made or added stops the placement with its error.
 */
export function placeMatchesOnLayers(
  layers: readonly AnnotationLayer[],
  matches: readonly SensitiveMatch[],
  words: readonly OcrWord[],
  style: RedactionMode,
  maker: RedactionLayerMaker,
): Result<readonly AnnotationLayer[]> {
  const { tokens } = buildTokensFromWords(words);
  const covered = coveredBoxesOf(layers);
  const seen = new Set<string>();
  let placed = layers;
  for (const match of matches) {
    const key = matchKey(match);
    if (seen.has(key)) continue;
    seen.add(key);
    const boxes = mergeBoxes(resolveMatchBoundsList(match, tokens).map((box) => fitToWords(box, tokens)));
    for (const box of boxes) {
      if (isCovered(box, covered)) continue;
      const layer = createRedactionLayer(maker, style, box, `${style}-${match.kind}`);
      if (!layer.ok) return layer;
      const added = maker.addLayer(placed, layer.data);
      if (!added.ok) return added;
      placed = added.data;
      covered.push(box);
    }
  }
  return ok(placed);
}
