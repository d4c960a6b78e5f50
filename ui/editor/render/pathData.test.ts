import { describe, expect, it } from "vitest";
import { arrowHeadLength, arrowHeadTriangle } from "./arrowHead";
import { bubblePointerBaseX, polylinePath, roundedRectPath, speechBubblePath } from "./pathData";

interface Step {
  readonly command: string;
  readonly x: number;
  readonly y: number;
  readonly radius?: number;
}

/** The path's commands with their end points (and arc radii), in order. */
function steps(path: string): Step[] {
  const found: Step[] = [];
  for (const match of path.matchAll(/([MLAZ])([^MLAZ]*)/g)) {
    const numbers = (match[2] ?? "").trim().split(/\s+/).filter(Boolean).map(Number);
    const command = match[1] ?? "";
    if (command === "Z") found.push({ command, x: NaN, y: NaN });
    else if (command === "A") found.push({ command, x: numbers[5] ?? NaN, y: numbers[6] ?? NaN, radius: numbers[0] ?? NaN });
    else found.push({ command, x: numbers[0] ?? NaN, y: numbers[1] ?? NaN });
  }
  return found;
}

const corners = (path: string) => steps(path).filter((step) => step.command !== "Z").map(({ command, x, y }) => `${command} ${x},${y}`);

describe("roundedRectPath", () => {
  it("starts at (x + r, y) and runs clockwise with quarter arcs", () => {
    expect(corners(roundedRectPath(10, 20, 100, 50, 6))).toEqual([
      "M 16,20", "L 104,20", "A 110,26", "L 110,64", "A 104,70", "L 16,70", "A 10,64", "L 10,26", "A 16,20",
    ]);
    expect(steps(roundedRectPath(10, 20, 100, 50, 6)).filter((step) => step.command === "A").every((arc) => arc.radius === 6)).toBe(true);
  });

  it.each([
    [40, 10, 12, 5],
    [40, 10, -3, 0],
    [0, 10, 4, 0],
  ])("clamps radius for a %d × %d box with radius %d to %d", (width, height, radius, clamped) => {
    const first = steps(roundedRectPath(0, 0, width, height, radius))[0];
    expect(first).toMatchObject({ command: "M", x: clamped, y: 0 });
  });
});

describe("speechBubblePath", () => {
  const box = { x: 100, y: 50, width: 160, height: 54 };
  const bubble = (tipX: number, tipY: number, width = box.width) =>
    corners(speechBubblePath(box.x, box.y, width, box.height, { x: tipX, y: tipY }, 8));

  it("puts the pointer on the bottom edge when the tip is below the box", () => {
    const bx = 100 + 160 * 0.25;
    expect(bubble(120, 128)).toEqual([
      "M 108,50", "L 252,50", "A 260,58", "L 260,96", "A 252,104",
      `L ${bx + 8},104`, "L 120,128", `L ${bx - 8},104`,
      "L 108,104", "A 100,96", "L 100,58", "A 108,50",
    ]);
  });

  it("puts the pointer on the bottom edge when the tip lies exactly on the bottom line", () => {
    expect(bubble(120, 104)).toContain("L 120,104");
    expect(bubble(120, 104)[5]).toBe("L 148,104");
  });

  it.each([
    ["inside", 150, 80],
    ["above", 90, 10],
    ["just above the bottom line", 120, 103.9],
  ])("puts the pointer on the top edge when the tip is %s the box", (_, tipX, tipY) => {
    expect(bubble(tipX, tipY).slice(0, 5)).toEqual(["M 108,50", "L 132,50", `L ${tipX},${tipY}`, "L 148,50", "L 252,50"]);
  });

  it.each([
    [20, 116],
    [32, 116],
    [40, 116],
    [160, 140],
    [400, 200],
    [80, 120],
  ])("centres the pointer base of a %d-wide box at %d", (width, base) => {
    expect(bubblePointerBaseX(100, width)).toBe(base);
  });

  it("limits the corner radius to half the height", () => {
    const arcs = steps(speechBubblePath(0, 0, 100, 10, { x: 20, y: 40 }, 8)).filter((step) => step.command === "A");
    expect(arcs.map((arc) => arc.radius)).toEqual([5, 5, 5, 5]);
  });
});

describe("polylinePath", () => {
  it.each([
    [[], ""],
    [[5], ""],
    [[1, 2], "M 1 2"],
    [[1, 2, 3, 4, 5, 6], "M 1 2 L 3 4 L 5 6"],
    [[1, 2, 3], "M 1 2"],
  ])("%j gives %j", (points, path) => {
    expect(polylinePath(points)).toBe(path);
  });
});

describe("arrow head", () => {
  it.each([
    [1, 14],
    [3, 14],
    [3.5, 14],
    [5, 20],
  ])("line width %d gives a head %d long", (width, length) => {
    expect(arrowHeadLength(width)).toBe(length);
  });

  it("keeps its full size and direction when the shaft is shorter than the head", () => {
    const [tip, left, right] = arrowHeadTriangle(100, 100, 104, 100, 3);
    expect(tip).toEqual({ x: 104, y: 100 });
    const cos30 = Math.cos(Math.PI / 6) * 14;
    expect(left.x).toBeCloseTo(104 - cos30);
    expect(left.y).toBeCloseTo(100 + 7);
    expect(right.x).toBeCloseTo(104 - cos30);
    expect(right.y).toBeCloseTo(100 - 7);
  });

  it("points right for a zero-length arrow", () => {
    const [tip, left, right] = arrowHeadTriangle(50, 60, 50, 60, 3);
    expect(tip).toEqual({ x: 50, y: 60 });
    expect(left.x).toBeCloseTo(50 - Math.cos(Math.PI / 6) * 14);
    expect(right.x).toBeCloseTo(left.x);
    expect(left.y + right.y).toBeCloseTo(120);
  });

  it("points down along a vertical shaft", () => {
    const [, left, right] = arrowHeadTriangle(0, 0, 0, 50, 6);
    expect(left.y).toBeCloseTo(50 - Math.cos(Math.PI / 6) * 24);
    expect(right.y).toBeCloseTo(left.y);
  });
});
