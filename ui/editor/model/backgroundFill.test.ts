import { describe, expect, it } from "vitest";
import { parseBackgroundFill, type LinearGradientFill } from "./backgroundFill";
import { BACKGROUND_GRADIENTS } from "./frameStyle";

function linear(css: string, width = 1000, height = 500): LinearGradientFill {
  const fill = parseBackgroundFill(css, width, height);
  if (fill.kind !== "linear") throw new Error(`expected a gradient, got ${fill.kind}`);
  return fill;
}

describe("parseBackgroundFill", () => {
  it.each([
    [null, { kind: "none" }],
    ["", { kind: "none" }],
    [" Transparent ", { kind: "none" }],
    ["#ff0000", { kind: "solid", color: "#ff0000" }],
    ["rebeccapurple", { kind: "solid", color: "rebeccapurple" }],
    ["linear-gradient(90deg, red, blue)", { kind: "solid", color: "#7c5cfc" }],
  ])("%s gives %o", (css, expected) => {
    expect(parseBackgroundFill(css, 100, 100)).toEqual(expected);
  });

  it("the desktop gradient on 1000 × 500 has a line of about 983.2 pixels through the centre", () => {
    const fill = linear(BACKGROUND_GRADIENTS.desktop ?? "");
    expect(fill.angleDeg).toBe(145);
    expect(fill.length).toBeCloseTo(983.2, 1);
    expect((fill.x0 + fill.x1) / 2).toBeCloseTo(500);
    expect((fill.y0 + fill.y1) / 2).toBeCloseTo(250);
    expect(Math.hypot(fill.x1 - fill.x0, fill.y1 - fill.y0)).toBeCloseTo(fill.length);
    expect(fill.stops).toEqual([
      { color: "#5b6cff", offset: 0 },
      { color: "#9b5de5", offset: 0.45 },
      { color: "#f15bb5", offset: 1 },
    ]);
    expect(fill.fallbackColor).toBe("#9b5de5");
  });

  it.each([
    ["0deg runs upwards", "linear-gradient(0deg, #000, #fff)", { x0: 50, y0: 100, x1: 50, y1: 0 }],
    ["90deg runs to the right", "linear-gradient(90deg, #000, #fff)", { x0: 0, y0: 50, x1: 100, y1: 50 }],
  ])("%s", (_, css, ends) => {
    const fill = linear(css, 100, 100);
    expect(fill.x0).toBeCloseTo(ends.x0);
    expect(fill.y0).toBeCloseTo(ends.y0);
    expect(fill.x1).toBeCloseTo(ends.x1);
    expect(fill.y1).toBeCloseTo(ends.y1);
  });

  it.each([
    ["no angle defaults to 135", "linear-gradient(to right, #000, #fff)", 135],
    ["a decimal angle is read whole", "linear-gradient(12.5deg, #000, #fff)", 12.5],
  ])("%s", (_, css, angle) => {
    expect(linear(css).angleDeg).toBe(angle);
  });

  it("spreads stops without positions evenly, clamps positions and reads rgb colours", () => {
    const fill = linear("linear-gradient(45deg, rgba(0, 0, 0, 0.5), #abc 150%, rgb(1,2,3), #a1b2c3d4 -10%)");
    expect(fill.stops).toEqual([
      { color: "rgba(0, 0, 0, 0.5)", offset: 0 },
      { color: "#abc", offset: 1 },
      { color: "rgb(1,2,3)", offset: 2 / 3 },
      { color: "#a1b2c3d4", offset: 0 },
    ]);
  });

  it("a single colour is one stop at 0 and is its own fallback", () => {
    const fill = linear("linear-gradient(#123456)");
    expect(fill.stops).toEqual([{ color: "#123456", offset: 0 }]);
    expect(fill.fallbackColor).toBe("#123456");
  });
});
