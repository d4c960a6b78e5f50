import { describe, expect, it } from "vitest";
import type { OcrToken } from "./ocrToken";
import { groupTokensByLine, hitTestToken, joinTokenTexts, tokenBounds, tokensInRect, tokensOnSameLine, unionTokenBounds } from "./tokenGeometry";

function word(text: string, x: number, y: number, width: number, height: number): OcrToken {
  return { text, bbox: { x0: x, y0: y, x1: x + width, y1: y + height } };
}

const texts = (tokens: readonly OcrToken[]) => tokens.map((token) => token.text);

describe("tokenBounds", () => {
  it.each([
    ["the box from the corners", word("a", 10, 20, 30, 12), { x: 10, y: 20, width: 30, height: 12 }],
    ["a reversed box as zero size", { text: "b", bbox: { x0: 50, y0: 40, x1: 45, y1: 30 } }, { x: 50, y: 40, width: 0, height: 0 }],
    ["the carried bounds first", { ...word("c", 0, 0, 5, 5), bounds: { x: 7, y: 8, width: 9, height: 10 } }, { x: 7, y: 8, width: 9, height: 10 }],
  ])("gives %s", (_name, token, expected) => {
    expect(tokenBounds(token)).toEqual(expected);
  });
});

describe("reading order and lines", () => {
  it.each([
    // Tops 4 apart with 6-pixel words: half the height is 3, but the tolerance never drops below 4.
    ["tops 4 apart, 6 high", [word("right", 50, 4, 20, 6), word("left", 0, 0, 20, 6)], [["left", "right"]]],
    ["tops 5 apart, 6 high", [word("lower", 0, 5, 20, 6), word("upper", 50, 0, 20, 6)], [["upper"], ["lower"]]],
    // 40-pixel words tolerate a top difference of 20, not 21.
    ["tops 20 apart, 40 high", [word("b", 60, 20, 20, 40), word("a", 0, 0, 20, 40)], [["a", "b"]]],
    ["tops 21 apart, 40 high", [word("b", 0, 21, 20, 40), word("a", 60, 0, 20, 40)], [["a"], ["b"]]],
    ["the smaller height rules", [word("big", 0, 0, 20, 40), word("small", 60, 6, 20, 10)], [["big"], ["small"]]],
    ["two lines out of order", [word("d", 60, 30, 10, 10), word("b", 60, 0, 10, 10), word("c", 0, 31, 10, 10), word("a", 0, 1, 10, 10)], [["a", "b"], ["c", "d"]]],
    ["no tokens", [], []],
  ])("groups %s", (_name, tokens, lines) => {
    expect(groupTokensByLine(tokens).map(texts)).toEqual(lines);
  });

  it("finds the words on one token's line, itself included, left to right", () => {
    const tokens = [word("c", 80, 2, 10, 10), word("x", 0, 40, 10, 10), word("a", 0, 0, 10, 10), word("b", 40, 1, 10, 10)];
    const [, , , middle] = tokens;
    expect(middle?.text).toBe("b");
    if (middle !== undefined) expect(texts(tokensOnSameLine(tokens, middle))).toEqual(["a", "b", "c"]);
  });
});

describe("joinTokenTexts", () => {
  it.each([
    // Previous word 20 high: a gap of 7 (0.35 × 20) joins, anything more is a space.
    ["a gap of 0.35 × height joins", [word("Quill", 0, 0, 40, 20), word("frame", 47, 0, 40, 20)], "Quillframe"],
    ["a wider gap is a space", [word("Quill", 0, 0, 40, 20), word("frame", 48, 0, 40, 20)], "Quill frame"],
    ["the previous word's height decides", [word("a", 0, 0, 10, 40), word("b", 20, 2, 10, 10)], "ab"],
    ["overlapping words join", [word("ab", 0, 0, 20, 10), word("cd", 15, 0, 20, 10)], "abcd"],
    ["lines break", [word("two", 0, 30, 20, 10), word("one", 0, 0, 20, 10), word("more", 40, 31, 20, 10)], "one\ntwo more"],
    ["no tokens", [], ""],
  ])("%s", (_name, tokens, text) => {
    expect(joinTokenTexts(tokens)).toBe(text);
  });
});

describe("hitTestToken", () => {
  const under = word("under", 0, 0, 100, 20);
  const over = word("over", 50, 0, 100, 20);
  it.each([
    ["inside", 10, 10, "under"],
    ["on the left edge", 0, 0, "under"],
    ["on the bottom-right corner", 150, 20, "over"],
    ["where two overlap, the later one", 75, 10, "over"],
    ["outside", 151, 10, null],
  ])("hits %s", (_name, x, y, expected) => {
    expect(hitTestToken([under, over], x, y)?.text ?? null).toBe(expected);
  });
});

describe("tokensInRect", () => {
  const tokens = [word("b", 60, 0, 40, 20), word("c", 0, 40, 40, 20), word("a", 0, 0, 40, 20)];
  it.each([
    ["a rectangle over all, in reading order", { x: -5, y: -5, width: 200, height: 100 }, ["a", "b", "c"]],
    ["a rectangle drawn up and left", { x: 120, y: 30, width: -80, height: -40 }, ["b"]],
    ["a rectangle touching an edge only", { x: 40, y: 0, width: 20, height: 20 }, []],
    ["a rectangle of zero width", { x: 10, y: 0, width: 0, height: 50 }, []],
    ["a rectangle of zero height", { x: 0, y: 10, width: 100, height: 0 }, []],
  ])("selects with %s", (_name, rect, expected) => {
    expect(texts(tokensInRect(tokens, rect))).toEqual(expected);
  });
});

describe("unionTokenBounds", () => {
  it.each([
    ["no tokens", [], null],
    ["several boxes", [word("a", 10, 5, 20, 10), word("b", 50, 30, 5, 5)], { x: 10, y: 5, width: 45, height: 30 }],
    ["a zero-size box, grown to one pixel", [word("a", 3, 4, 0, 0)], { x: 3, y: 4, width: 1, height: 1 }],
  ])("of %s", (_name, tokens, expected) => {
    expect(unionTokenBounds(tokens)).toEqual(expected);
  });
});
