import { describe, expect, it } from "vitest";
import { createLayerIdSequence } from "../../editor/model/layerIds";
import { createLayerService } from "../../editor/model/layerService";
import type { AnnotationLayer } from "../../editor/model/annotationLayer";
import { detectFromTokens } from "../detection/detectFromTokens";
import { buildTokensFromWords } from "../detection/tokens";
import type { Box, OcrWord, SensitiveMatch } from "../detection/types";
import { isCovered, tightenAndPad } from "./boxFitting";
import { matchKey } from "./matchKey";
import { resolveMatchBoundsList } from "./matchBounds";
import { placeMatchesOnLayers } from "./placeMatches";

const word = (text: string, x: number, y: number, width: number, height = 20): OcrWord => ({
  text,
  bbox: { x0: x, y0: y, x1: x + width, y1: y + height },
});
const box = (x: number, y: number, width: number, height: number): Box => ({ x, y, width, height });
const match = (kind: SensitiveMatch["kind"], value: string, bounds?: Box): SensitiveMatch => ({
  id: "m",
  kind,
  value,
  start: 0,
  end: value.length,
  ...(bounds === undefined ? {} : { bounds }),
});
const boundsOf = (layers: readonly AnnotationLayer[]) => layers.map((layer) => layer.bounds);

describe("tightening and padding", () => {
  it.each([
    ["a word box only grows by 2 on every side", box(50, 40, 100, 20), [box(50, 40, 100, 20)], box(48, 38, 104, 24)],
    ["a line box taller than 1.25 × its tallest word is cut to 1.15 × that word, centred", box(10, 100, 200, 60), [box(10, 120, 80, 20)], box(8, 117, 204, 27)],
    ["a box just under the 1.25 limit keeps its height", box(10, 100, 200, 25), [box(10, 100, 80, 20)], box(8, 98, 204, 29)],
    ["a short word is tightened to at least 8 pixels", box(10, 10, 30, 40), [box(10, 10, 30, 4)], box(8, 24, 34, 12)],
    ["a box at the left and top edges stays in the image and still grows by 4", box(0, 1, 40, 20), [box(0, 1, 40, 20)], box(0, 0, 44, 24)],
    ["a box with no words inside is only padded", box(5, 5, 10, 90), [], box(3, 3, 14, 94)],
  ])("%s", (_name, given, words, expected) => {
    expect(tightenAndPad(given, words)).toEqual(expected);
  });
});

describe("the covered test", () => {
  const cover = box(100, 100, 50, 20);
  it.each([
    ["the same box", box(100, 100, 50, 20), true],
    ["a box 2 pixels larger on every side", box(98, 98, 54, 24), true],
    ["a box 3 pixels wider on the right", box(100, 100, 53, 20), false],
    ["a box inside", box(110, 105, 10, 5), true],
    ["a box elsewhere", box(300, 100, 50, 20), false],
  ])("%s: %s", (_name, candidate, covered) => {
    expect(isCovered(candidate, [cover])).toBe(covered);
  });
});

describe("match keys", () => {
  it.each([
    ["an address read with ©, in another case, is the same address", match("email", "Ada©Example.com"), match("email", "ada@example.com"), true],
    ["white space runs do not tell values apart", match("secret", "sk-abc  def"), match("secret", "SK-ABC def"), true],
    ["a kind tells them apart", match("phone", "600 700 800"), match("personal_id", "600 700 800"), false],
    ["a place tells them apart", match("phone", "600 700 800", box(1, 1, 9, 9)), match("phone", "600 700 800", box(1, 40, 9, 9)), false],
    ["places that round alike are one", match("phone", "600 700 800", box(1.2, 1, 9, 9)), match("phone", "600 700 800", box(0.8, 1, 9.4, 9)), true],
  ])("%s", (_name, a, b, same) => {
    expect(matchKey(a) === matchKey(b)).toBe(same);
  });
});

describe("where a match is covered", () => {
  it("an IBAN printed in groups, with a separator word, is one box over every group", () => {
    const words = [word("IBAN:", 10, 10, 50), word("PL61", 70, 10, 44), word("1090", 120, 10, 44), word("|", 170, 10, 4), word("1014", 180, 10, 44),
      word("0000", 230, 10, 44), word("0712", 280, 10, 44), word("1981", 330, 10, 44), word("2874", 380, 10, 44)];
    const { tokens } = buildTokensFromWords(words);
    expect(resolveMatchBoundsList(match("personal_id", "PL61 1090 1014 0000 0712 1981 2874"), tokens)).toEqual([box(70, 10, 354, 20)]);
  });

  it("a two-word name found apart on one line is covered word by word, and a name in a row as one box", () => {
    const words = [word("Jan", 10, 10, 30), word("Kowalski", 50, 10, 70), word("and", 10, 60, 30), word("Kowalski,", 50, 60, 80), word("Jan", 400, 60, 30)];
    const { tokens } = buildTokensFromWords(words);
    expect(resolveMatchBoundsList(match("name", "Jan Kowalski"), tokens)).toEqual([box(10, 10, 110, 20), box(50, 60, 80, 20), box(400, 60, 30, 20)]);
  });
});

describe("placing matches on layers", () => {
  const service = () => createLayerService(createLayerIdSequence());
  const email = [word("Mail:", 10, 10, 50), word("ada@example.com", 70, 10, 150)];

  it("names each box after the style and kind, fills blackout black, and places a value found twice once", () => {
    const matches = [match("email", "ada@example.com"), match("email", "ada@example.com", box(70, 10, 150, 20))];
    const placed = placeMatchesOnLayers([], matches, email, "blackout", service());
    expect(placed.ok && placed.data.map((layer) => [layer.type, layer.name, layer.fill, layer.bounds])).toEqual([
      ["blackout", "blackout-email", "#000000", box(68, 8, 154, 24)],
    ]);
  });

  it("covers a value without a box at every place it occurs, and skips later matches of the same value", () => {
    const words = [0, 1, 2].map((row) => word("key=hunter2hunter2", 10, 10 + 50 * row, 160));
    const matches = [match("secret", "hunter2hunter2"), match("secret", "HUNTER2hunter2")];
    const placed = placeMatchesOnLayers([], matches, words, "blur", service());
    expect(placed.ok && boundsOf(placed.data)).toEqual([box(8, 8, 164, 24), box(8, 58, 164, 24), box(8, 108, 164, 24)]);
  });

  it("adds nothing the second time the same matches are placed, and keeps the layers already there", () => {
    const layers = service();
    const matches = detectFromTokens(email);
    const first = placeMatchesOnLayers([], matches, email, "noise", layers);
    if (!first.ok) throw new Error(first.error.key);
    expect(first.data).toHaveLength(1);
    const second = placeMatchesOnLayers(first.data, matches, email, "blur", layers);
    expect(second.ok && second.data).toEqual(first.data);
  });

  it("stops with the error of a layer that cannot be made", () => {
    const refusing = { ...service(), createLayer: () => ({ ok: false as const, error: { key: "errors.layer_bounds_cannot_be_negative" } }) };
    const placed = placeMatchesOnLayers([], detectFromTokens(email), email, "blur", refusing);
    expect(placed).toEqual({ ok: false, error: { key: "errors.layer_bounds_cannot_be_negative" } });
  });
});
