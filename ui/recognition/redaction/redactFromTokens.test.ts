import { describe, expect, it } from "vitest";
import type { AnnotationLayer } from "../../editor/model/annotationLayer";
import { createLayerIdSequence } from "../../editor/model/layerIds";
import { createLayerService } from "../../editor/model/layerService";
import type { OcrToken } from "../ocr/ocrToken";
import { redactFromTokens, type RedactFromTokensOptions } from "./redactFromTokens";

const word = (text: string, x: number, y: number, width: number, height = 20): OcrToken => ({
  text,
  bbox: { x0: x, y0: y, x1: x + width, y1: y + height },
});

// Two lines; "low" sits 9 pixels under "Next", still on its line, so their union is too tall.
const ALL = [word("Card", 10, 10, 40), word("number", 60, 10, 60), word("4111", 130, 10, 40), word("Next", 10, 60, 40), word("low", 60, 69, 40)];
const [card, , number4111, next] = ALL as [OcrToken, OcrToken, OcrToken, OcrToken, OcrToken];
const service = () => createLayerService(createLayerIdSequence());
const summary = (layers: readonly AnnotationLayer[]) => layers.map((layer) => [layer.name, layer.bounds.x, layer.bounds.y, layer.bounds.width, layer.bounds.height]);

describe("redactFromTokens", () => {
  it.each<[string, readonly OcrToken[], RedactFromTokensOptions, (string | number)[][]]>([
    ["word: one padded box per word", [card, number4111], {}, [["blur-word", 8, 8, 44, 24], ["blur-word", 128, 8, 44, 24]]],
    ["word: a word's zero-size neighbour is dropped", [card, word("", 70, 70, 0)], {}, [["blur-word", 8, 8, 44, 24]]],
    ["sentence: one chosen word widens to its whole line", [number4111], { granularity: "sentence", allTokens: ALL }, [["blur-line", 8, 8, 164, 24]]],
    ["sentence: a line box taller than its words is tightened around its middle", [next], { granularity: "sentence", allTokens: ALL }, [["blur-line", 8, 61, 94, 27]]],
    ["sentence without all the words: the chosen words' lines", [card, next], { granularity: "sentence" }, [["blur-line", 8, 8, 44, 24], ["blur-line", 8, 58, 44, 24]]],
  ])("%s", (_name, tokens, options, expected) => {
    const made = redactFromTokens(tokens, "blur", service(), options);
    expect(made.ok && summary(made.data)).toEqual(expected);
  });

  it("fails without words, and when every chosen place is already redacted unless the check is skipped", () => {
    const layers = service();
    expect(redactFromTokens([], "blur", layers)).toEqual({ ok: false, error: { key: "errors.no_ocr_tokens_to_redact" } });
    const first = redactFromTokens([card], "blackout", layers);
    if (!first.ok) throw new Error(first.error.key);
    expect(first.data[0]).toMatchObject({ type: "blackout", fill: "#000000", name: "blackout-word" });
    const again = redactFromTokens([card], "blur", layers, { existingLayers: first.data });
    expect(again).toEqual({ ok: false, error: { key: "errors.selected_areas_already_redacted" } });
    const forced = redactFromTokens([card], "blur", layers, { existingLayers: first.data, skipExistingCheck: true });
    expect(forced.ok && forced.data).toHaveLength(1);
  });
});
