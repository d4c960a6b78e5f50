import { boxesOverlap, isAdjacent, mergeBoxes } from "./boxes";
import { deduplicateMatches } from "./deduplicate";
import { detectFromTokens } from "./detectFromTokens";
import { findBoundsByValue } from "./findBoundsByValue";
import { buildTokensFromWords } from "./tokens";
import type { Box, OcrWord, SensitiveMatch } from "./types";

/** Words laid out left to right on lines of 20-pixel-high text, 10 pixels per character, one space apart. */
function layout(...lines: string[][]): OcrWord[] {
  return lines.flatMap((words, row) => {
    let x = 10;
    return words.map((text) => {
      const word = { text, bbox: { x0: x, y0: 10 + row * 40, x1: x + text.length * 10, y1: 30 + row * 40 } };
      x += text.length * 10 + 10;
      return word;
    });
  });
}

const spanOf = (words: readonly OcrWord[], first: number, last: number): Box => {
  const a = (words[first] as OcrWord).bbox;
  const b = (words[last] as OcrWord).bbox;
  return { x: a.x0, y: a.y0, width: b.x1 - a.x0, height: b.y1 - a.y0 };
};

describe("detectFromTokens", () => {
  it("finds an IBAN printed in groups over separate words, separators skipped, as one boxed sequence", () => {
    const words = layout(["IBAN:", "PL61", "1090", "|", "1014", "0000", "0712", "1981", "2874"]);
    const ibans = detectFromTokens(words).filter((match) => match.kind === "personal_id");
    expect(ibans).toHaveLength(1);
    expect(ibans[0]?.id).toMatch(/^iban_seq_/);
    expect(ibans[0]?.bounds).toEqual(spanOf(words, 1, 8));
    expect(detectFromTokens(words).filter((match) => match.kind === "phone" || match.kind === "credit_card")).toEqual([]);
  });

  it("finds a phone number split over words, but never a PESEL as a phone", () => {
    const words = layout(["tel", "+48", "600", "700", "800"], ["PESEL", "44051401359"]);
    const found = detectFromTokens(words).map((match) => [match.kind, match.value]);
    expect(found).toContainEqual(["phone", "+48 600 700 800"]);
    expect(found).toContainEqual(["personal_id", "44051401359"]);
    expect(found).not.toContainEqual(["phone", "44051401359"]);
  });

  it("boxes an address whose @ was read as © from its single word", () => {
    const words = layout(["mail:", "(jan©example.com)"]);
    const [match] = detectFromTokens(words);
    expect(match).toMatchObject({ kind: "email", value: "jan©example.com", bounds: spanOf(words, 1, 1) });
  });

  it("with e-mail switched off finds no address in either pass", () => {
    const words = layout(["jan@example.com", "(anna©mail.pl)"]);
    expect(detectFromTokens(words).length).toBeGreaterThan(0);
    expect(detectFromTokens(words, { autoHideEmail: false })).toEqual([]);
  });

  it("reports a value found by the joined text and by its own word once, with its box", () => {
    const words = layout(["key", "AKIAABCDEFGHIJKLMNOP"]);
    expect(detectFromTokens(words)).toEqual([
      { id: "sensitive_1", kind: "secret", value: "AKIAABCDEFGHIJKLMNOP", start: 4, end: 24, bounds: spanOf(words, 1, 1) },
    ]);
  });
});

describe("findBoundsByValue", () => {
  const words = layout(["Contact", "jan.kowalski", "@", "example", "com", "today"], ["Jan", "Kowalski", "Warsaw"]);
  const { tokens } = buildTokensFromWords(words);

  it.each([
    ["an address split over words", "jan.kowalski@example.com", [spanOf(words, 1, 4)]],
    ["a value of several words", "jan kowalski", [spanOf(words, 6, 7)]],
    ["a word", "warsaw", [spanOf(words, 8, 8)]],
    ["a value that is not there", "berlin", []],
    ["an empty value", "  ", []],
  ])("finds %s", (_what, value, boxes) => {
    expect(findBoundsByValue(value, tokens)).toEqual(boxes);
  });

  it("with exactToken requires whole words", () => {
    expect(findBoundsByValue("kowal", tokens, { exactToken: true })).toEqual([]);
    expect(findBoundsByValue("kowal", tokens)).not.toEqual([]);
  });
});

describe("de-duplication", () => {
  const box = (x: number, y = 10): Box => ({ x, y, width: 100, height: 20 });
  const match = (id: string, value: string, start: number, bounds?: Box): SensitiveMatch =>
    bounds ? { id, kind: "phone", value, start, end: start + value.length, bounds } : { id, kind: "phone", value, start, end: start + value.length };

  it.each([
    ["overlapping boxes on one line keep the earlier", [match("a", "600 700 800", 0, box(10)), match("b", "600700800", 5, box(14))], ["a"]],
    ["boxes on different lines stay apart", [match("a", "600 700 800", 0, box(10)), match("b", "600 700 800", 0, box(10, 60))], ["a", "b"]],
    ["a boxed one replaces one without at overlapping offsets", [match("a", "600 700 800", 0), match("b", "600 700 800", 3, box(10))], ["b"]],
    ["equal offsets without boxes are one", [match("a", "600 700 800", 0), match("b", "600 700 800", 0)], ["a"]],
    ["other values stay", [match("a", "600 700 800", 0, box(10)), match("b", "600 700 801", 0, box(10))], ["a", "b"]],
  ])("%s", (_what, matches, kept) => {
    expect(deduplicateMatches(matches).map((m) => m.id)).toEqual(kept);
  });

  it("prefers an IBAN sequence over another match of the same place", () => {
    const text = { id: "sensitive_1", kind: "personal_id" as const, value: "PL61 1090", start: 0, end: 9, bounds: box(10) };
    const sequence = { ...text, id: "iban_seq_1" };
    expect(deduplicateMatches([text, sequence]).map((m) => m.id)).toEqual(["iban_seq_1"]);
  });
});

describe("box primitives", () => {
  it.each([
    [{ x: 0, y: 0, width: 10, height: 10 }, { x: 5, y: 0, width: 10, height: 10 }, true],
    [{ x: 0, y: 0, width: 10, height: 10 }, { x: 6, y: 0, width: 10, height: 10 }, false],
    [{ x: 0, y: 0, width: 10, height: 10 }, { x: 13, y: 0, width: 0, height: 10 }, true],
    [{ x: 0, y: 0, width: 10, height: 10 }, { x: 15, y: 0, width: 0, height: 10 }, false],
  ])("overlap of %o and %o is %s", (a, b, expected) => {
    expect(boxesOverlap(a, b)).toBe(expected);
  });

  it("treats a gap of up to two and a half heights as adjacent", () => {
    const a = { x: 0, y: 0, width: 10, height: 10 };
    expect(isAdjacent(a, { x: 35, y: 50, width: 10, height: 10 })).toBe(true);
    expect(isAdjacent(a, { x: 36, y: 0, width: 10, height: 10 })).toBe(false);
  });

  it("merges boxes into the first they overlap, and folds later kept boxes the union reaches", () => {
    const merged = mergeBoxes([
      { x: 0, y: 0, width: 10, height: 10 },
      { x: 30, y: 0, width: 10, height: 10 },
      { x: 5, y: 0, width: 30, height: 10 },
      { x: 100, y: 0, width: 5, height: 5 },
    ]);
    expect(merged).toEqual([
      { x: 0, y: 0, width: 40, height: 10 },
      { x: 100, y: 0, width: 5, height: 5 },
    ]);
  });
});
