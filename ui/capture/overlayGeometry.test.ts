import { fail, ok } from "../services/result";
import { resolveOverlayGeometry, toLogicalGeometry, type GeometrySources } from "./overlayGeometry";
import type { ShellMonitor } from "./shellMonitors";

const LEFT = { x: 0, y: 0, width: 1920, height: 1080, scaleFactor: 1 };
const RIGHT = { x: 1920, y: 0, width: 2560, height: 1440, scaleFactor: 1 };
const HIDPI = { x: 3840, y: 2160, width: 3840, height: 2160, scaleFactor: 2 };

function sources(overrides: Partial<GeometrySources> = {}): GeometrySources & { asked: string[] } {
  const asked: string[] = [];
  return {
    asked,
    virtualDesktopBounds: async () => (asked.push("core"), fail("no X11 here")),
    monitors: async () => (asked.push("monitors"), []),
    currentMonitor: async () => (asked.push("current"), null),
    screenSize: () => ({ width: 1366, height: 768 }),
    ...overrides,
  };
}

const broken = async (): Promise<never> => {
  throw new Error("shell failure");
};

describe("overlay geometry", () => {
  it.each([
    {
      name: "the core's virtual desktop, in physical pixels",
      given: { virtualDesktopBounds: async () => ok({ x: -1920, y: 0, width: 4480, height: 1440 }), monitors: async () => [LEFT] },
      image: { width: 100, height: 100 },
      expected: { x: -1920, y: 0, width: 4480, height: 1440, usePhysical: true },
    },
    {
      name: "the union of the shell's monitors when the core has no bounds",
      given: { monitors: async () => [LEFT, RIGHT] },
      image: { width: 100, height: 100 },
      expected: { x: 0, y: 0, width: 4480, height: 1440, usePhysical: true },
    },
    {
      name: "the union also when the core answers an empty rectangle",
      given: { virtualDesktopBounds: async () => ok({ x: 0, y: 0, width: 0, height: 1080 }), monitors: async () => [RIGHT] },
      image: { width: 100, height: 100 },
      expected: { x: 1920, y: 0, width: 2560, height: 1440, usePhysical: true },
    },
    {
      name: "a union of zero-sized monitors is at least 1 × 1",
      given: { monitors: async () => [{ ...LEFT, width: 0, height: 0 }] },
      image: { width: 100, height: 100 },
      expected: { x: 0, y: 0, width: 1, height: 1, usePhysical: true },
    },
    {
      name: "the image at the origin when no monitor is known",
      given: { monitors: broken },
      image: { width: 2560, height: 1600 },
      expected: { x: 0, y: 0, width: 2560, height: 1600, usePhysical: true },
    },
    {
      name: "the current monitor in logical pixels when the image size is unknown",
      given: { currentMonitor: async (): Promise<ShellMonitor> => HIDPI },
      image: { width: 0, height: 0 },
      expected: { x: 1920, y: 1080, width: 1920, height: 1080, usePhysical: false },
    },
    {
      name: "the page's screen at the origin when there is no monitor at all",
      given: { currentMonitor: broken },
      image: { width: 0, height: 0 },
      expected: { x: 0, y: 0, width: 1366, height: 768, usePhysical: false },
    },
  ])("$name", async ({ given, image, expected }) => {
    expect(await resolveOverlayGeometry(sources(given), image, false)).toEqual(expected);
  });

  it("does not ask the core for its bounds when a one-shot desktop capture is preferred", async () => {
    const given = sources({ virtualDesktopBounds: async () => ok({ x: 0, y: 0, width: 800, height: 600 }) });
    expect(await resolveOverlayGeometry(given, { width: 3000, height: 2000 }, true)).toEqual({
      x: 0, y: 0, width: 3000, height: 2000, usePhysical: true,
    });
    expect(given.asked).toEqual(["monitors"]);
  });
});

describe("physical to logical conversion", () => {
  it.each([
    [{ x: 0, y: 0, width: 3840, height: 2160, usePhysical: true }, 2, { x: 0, y: 0, width: 1920, height: 1080 }],
    [{ x: -1920, y: 0, width: 4480, height: 1440, usePhysical: true }, 1, { x: -1920, y: 0, width: 4480, height: 1440 }],
    [{ x: 1, y: 3, width: 1001, height: 999, usePhysical: true }, 2, { x: 1, y: 2, width: 501, height: 500 }],
    [{ x: 0, y: 0, width: 2880, height: 1800, usePhysical: true }, 1.5, { x: 0, y: 0, width: 1920, height: 1200 }],
    [{ x: 10, y: 10, width: 800, height: 600, usePhysical: true }, Number.NaN, { x: 10, y: 10, width: 800, height: 600 }],
    [{ x: 10, y: 10, width: 800, height: 600, usePhysical: true }, 0, { x: 10, y: 10, width: 800, height: 600 }],
    [{ x: 0.5, y: 0, width: 1366.5, height: 768, usePhysical: false }, 2, { x: 0.5, y: 0, width: 1366.5, height: 768 }],
  ])("%j at ratio %d → %j", (geometry, ratio, logical) => {
    expect(toLogicalGeometry(geometry, ratio)).toEqual(logical);
  });
});
