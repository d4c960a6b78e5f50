import type { AnnotationLayer } from "../../editor/model/annotationLayer";
import type { RedactionMode } from "../../settings/settingsModel";
import { fail, ok, type Result } from "../../services/result";
import { mergeBoxes } from "../detection/boxes";
import type { Box } from "../detection/types";
import type { OcrToken } from "../ocr/ocrToken";
import { groupTokensByLine, tokenBounds, tokensOnSameLine, unionTokenBounds } from "../ocr/tokenGeometry";
import { coveredBoxesOf, fitToWords, isCovered, tightenAndPad } from "./boxFitting";
import { createRedactionLayer, type RedactionLayerMaker } from "./redactionLayers";

export type RedactGranularity = "word" | "sentence";

export interface RedactFromTokensOptions {
  readonly granularity?: RedactGranularity;
  /** Every recognised word: the lines a sentence redaction widens to, and the words boxes are fitted against. */
  readonly allTokens?: readonly OcrToken[];
  /** Redacts even where a redaction box already lies. */
  readonly skipExistingCheck?: boolean;
  readonly existingLayers?: readonly AnnotationLayer[];
}

/** The chosen words and every word on the same line as one of them, each once, in the order found. */
function widenToLines(chosen: readonly OcrToken[], all: readonly OcrToken[]): OcrToken[] {
  const widened = new Set<OcrToken>();
  for (const token of chosen) for (const neighbour of tokensOnSameLine(all, token)) widened.add(neighbour);
  return [...widened];
}

const asWords = (tokens: readonly OcrToken[]) => tokens.map((token) => ({ bounds: tokenBounds(token) }));

function lineBoxes(chosen: readonly OcrToken[], context: readonly OcrToken[]): Box[] {
  const words = asWords(context);
  return groupTokensByLine(chosen).flatMap((line) => {
    const box = unionTokenBounds(line);
    return box === null ? [] : [fitToWords(box, words)];
  });
}

function wordBoxes(chosen: readonly OcrToken[]): Box[] {
  const boxes = chosen.map(tokenBounds).filter((box) => box.width > 0 && box.height > 0);
  return mergeBoxes(boxes.map((box) => tightenAndPad(box, [box])));
}

/**
 * Redaction layers over chosen OCR words, one per word or one per line, not yet added. Places that
 * a redaction box already hides are left out unless the check is skipped.
 */
export function redactFromTokens(
  tokens: readonly OcrToken[],
  style: RedactionMode,
  maker: RedactionLayerMaker,
  options: RedactFromTokensOptions = {},
): Result<AnnotationLayer[]> {
  if (tokens.length === 0) return fail("errors.no_ocr_tokens_to_redact");
  const covered = options.skipExistingCheck === true ? [] : coveredBoxesOf(options.existingLayers ?? []);
  const granularity = options.granularity ?? "word";
  const all = options.allTokens ?? [];
  const chosen = granularity === "sentence" && all.length > 0 ? widenToLines(tokens, all) : tokens;
  const context = all.length > 0 ? all : chosen;
  const boxes = (granularity === "sentence" ? lineBoxes(chosen, context) : wordBoxes(chosen)).filter((box) => !isCovered(box, covered));
  if (boxes.length === 0) return fail("errors.selected_areas_already_redacted");
  const suffix = granularity === "sentence" ? "line" : "word";
  const layers: AnnotationLayer[] = [];
  for (const box of boxes) {
    const layer = createRedactionLayer(maker, style, box, `${style}-${suffix}`);
    if (!layer.ok) return layer;
    layers.push(layer.data);
  }
  return ok(layers);
}
