import { boundsForMatch } from "./boundsForMatch";
import { filterFalsePositives } from "./falsePositives";
import { buildTokensFromWords } from "./tokens";
import type { Box, SensitiveKind, SensitiveMatch } from "./types";

const box = (x: number, width = 100): Box => ({ x, y: 10, width, height: 20 });
const match = (id: string, kind: SensitiveKind, value: string, bounds?: Box): SensitiveMatch =>
  bounds ? { id, kind, value, start: 0, end: value.length, bounds } : { id, kind, value, start: 0, end: value.length };

describe("false-positive filter", () => {
  it.each([
    ["a plausible phone stays", [match("p", "phone", "+48 600 700 800", box(0))], ["p"]],
    ["a phone that is a PESEL goes", [match("p", "phone", "44051401359", box(0))], []],
    ["a phone that passes Luhn goes", [match("p", "phone", "4111111111111111", box(0))], []],
    ["a card that fails Luhn goes", [match("c", "credit_card", "4111 1111 1111 1112", box(0))], []],
    ["a phone inside a card goes", [match("c", "credit_card", "4111 1111 1111 1111", box(0, 200)), match("p", "phone", "+1 111 111 1112", box(20, 120))], ["c"]],
    ["a card inside an identifier goes", [match("i", "personal_id", "PL61 1090", box(0, 300)), match("c", "credit_card", "4111 1111 1111 1111", box(40, 200))], ["i"]],
    ["a phone elsewhere stays", [match("c", "credit_card", "4111 1111 1111 1111", box(0)), match("p", "phone", "+48 600 700 800", box(400))], ["c", "p"]],
  ])("%s", (_what, matches, kept) => {
    expect(filterFalsePositives(matches).map((m) => m.id)).toEqual(kept);
  });
});

describe("boundsForMatch", () => {
  const words = [
    { text: "ID", bbox: { x0: 0, y0: 0, x1: 20, y1: 20 } },
    { text: "ABA", bbox: { x0: 30, y0: 0, x1: 60, y1: 20 } },
    { text: "300000", bbox: { x0: 70, y0: 0, x1: 130, y1: 20 } },
    { text: "name", bbox: { x0: 600, y0: 0, x1: 640, y1: 20 } },
  ];
  const { tokens } = buildTokensFromWords(words);

  it("boxes an identifier by the adjacent run of the words its offsets cover", () => {
    const id: SensitiveMatch = { id: "sensitive_1", kind: "personal_id", value: "ABA 300000", start: 3, end: 13 };
    expect(boundsForMatch(id, tokens)).toEqual({ x: 30, y: 0, width: 100, height: 20 });
  });

  it("gives no box to a name, and keeps a box already found", () => {
    expect(boundsForMatch(match("n", "name", "name"), tokens)).toBeNull();
    expect(boundsForMatch(match("s", "secret", "x", box(5)), tokens)).toEqual(box(5));
  });

  it("boxes another kind without overlapping words by its value", () => {
    const secret: SensitiveMatch = { id: "s", kind: "secret", value: "300000", start: 500, end: 506 };
    expect(boundsForMatch(secret, tokens)).toEqual({ x: 70, y: 0, width: 60, height: 20 });
  });
});
