// Pixel tests of the flattened export in the app's own web view. The export modules are
// bundled from source by support/pageScript.ts and run in the real engine (its canvas, its PNG
// encoder); the PNGs they produce are decoded here, in the test, by support/pngReader.ts.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { AnnotationLayer } from "../ui/editor/model/annotationLayer";
import { DEFAULT_FRAME_STYLE, type FrameStyle } from "../ui/editor/model/frameStyle";
import { createLayerService } from "../ui/editor/model/layerService";
import { boxBlurRgba, exportBlurRadius } from "../ui/editor/render/boxBlur";
import { noisePixels } from "../ui/editor/render/noise";
import type { ComposeRequest } from "../ui/editor/render/exportService";
import { patternPixel } from "./harness/pattern";
import { launchApp, type AppUnderTest } from "./support/app";
import { startDesktop, type Desktop } from "./support/desktop";
import { bundleForPage, injectBundle } from "./support/pageScript";
import { testOutput, repoRoot } from "./support/paths";
import { dataUrlBytes, decodePng, pngChunks, type DecodedPng } from "./support/pngReader";

let desktop: Desktop;
let app: AppUnderTest;
const layers = createLayerService();
const images = new Map<string, string>();

const RAW: FrameStyle = { ...DEFAULT_FRAME_STYLE, paddingPx: 0, insetPercent: 0, borderRadiusPx: 0, shadowPercent: 0, backgroundId: "none" };

function made(result: { ok: true; data: AnnotationLayer } | { ok: false; error: { key: string } }): AnnotationLayer {
  if (!result.ok) throw new Error(result.error.key);
  return result.data;
}

async function fixture(kind: "pattern" | "white" | "black", width: number, height: number): Promise<string> {
  const key = `${kind}:${width}x${height}`;
  const cached = images.get(key);
  if (cached !== undefined) return cached;
  const url = (await app.driver.executeScript(
    kind === "pattern"
      ? "return window.quillframeRenderHarness.patternDataUrl(arguments[0], arguments[1])"
      : "return window.quillframeRenderHarness.solidDataUrl(arguments[0], arguments[1], arguments[2])",
    width,
    height,
    kind === "white" ? "#ffffff" : "#000000",
  )) as string;
  images.set(key, url);
  return url;
}

interface Composed {
  readonly bytes: Buffer;
  readonly png: DecodedPng;
}

async function compose(request: ComposeRequest): Promise<Composed> {
  const result = (await app.driver.executeAsyncScript(
    "const done = arguments[1]; window.quillframeRenderHarness.compose(arguments[0]).then(done, (e) => done({ ok: false, error: { key: String(e) } }));",
    request,
  )) as { ok: true; data: string } | { ok: false; error: { key: string } };
  if (!result.ok) throw new Error(`export failed: ${result.error.key}`);
  const bytes = dataUrlBytes(result.data);
  return { bytes, png: decodePng(bytes) };
}

async function composeOn(kind: "pattern" | "white" | "black", width: number, height: number, style: FrameStyle, layerList: AnnotationLayer[] = []) {
  return compose({ imageDataUrl: await fixture(kind, width, height), imageNaturalWidth: width, imageNaturalHeight: height, frameStyle: style, layers: layerList });
}

const same = (a: readonly number[], b: readonly number[]) => a.every((value, index) => value === b[index]);

beforeAll(async () => {
  desktop = await startDesktop();
  mkdirSync(testOutput, { recursive: true });
  // The render harness is called directly; nothing here goes through the welcome screen.
  app = await launchApp(desktop, { name: "export", onboarding: "show" });
  await injectBundle(app.driver, await bundleForPage(join(repoRoot, "e2e/harness/renderHarness.ts")));
});

afterAll(async () => {
  await app?.stop();
  await desktop?.stop();
});

describe("output size and frame", () => {
  it("a 1000 × 500 screenshot with padding 0, radius 0 and no background exports unscaled, with transparent 2-pixel corners", async () => {
    const { png } = await composeOn("pattern", 1000, 500, RAW);
    expect([png.width, png.height]).toEqual([1000, 500]);
    for (const [x, y] of [[0, 0], [999, 0], [0, 499], [999, 499]] as const) expect(png.pixel(x, y)[3]).toBeLessThan(255);
    let mismatches = 0;
    for (let y = 0; y < 500; y += 1) {
      for (let x = 0; x < 1000; x += 1) {
        const inCorner = (x < 2 || x > 997) && (y < 2 || y > 497);
        if (!inCorner && !same(png.pixel(x, y), patternPixel(x, y))) mismatches += 1;
      }
    }
    expect(mismatches).toBe(0);
  });

  it("with the default style the same screenshot exports as 1048 × 548, the shadow under it", async () => {
    const styled = await composeOn("pattern", 1000, 500, DEFAULT_FRAME_STYLE);
    const flat = await composeOn("pattern", 1000, 500, { ...DEFAULT_FRAME_STYLE, shadowPercent: 0 });
    expect([styled.png.width, styled.png.height]).toEqual([1048, 548]);
    expect(styled.png.pixel(524, 300)).toEqual(patternPixel(500, 276));
    const below = styled.png.pixel(524, 538);
    const unshadowed = flat.png.pixel(524, 538);
    expect(below[0] + below[1] + below[2]).toBeLessThan(unshadowed[0] + unshadowed[1] + unshadowed[2] - 30);
    writeFileSync(join(testOutput, "export-default-style.png"), styled.bytes);
  });

  it('with ratio "1:1" the output is 1048 × 1048 and the screenshot sits at 24, 274', async () => {
    const { png } = await composeOn("pattern", 1000, 500, { ...DEFAULT_FRAME_STYLE, aspectRatio: "1:1" });
    expect([png.width, png.height]).toEqual([1048, 1048]);
    expect(png.pixel(24 + 500, 274 + 250)).toEqual(patternPixel(500, 250));
    expect(png.pixel(24 + 999, 274 + 300)).toEqual(patternPixel(999, 300));
  });

  it("draws no shadow at padding 0, whatever the shadow setting", async () => {
    const shadowed = await composeOn("pattern", 300, 200, { ...RAW, backgroundId: "desktop", shadowPercent: 100 });
    const plain = await composeOn("pattern", 300, 200, { ...RAW, backgroundId: "desktop", shadowPercent: 0 });
    expect(Buffer.from(shadowed.png.pixels).equals(Buffer.from(plain.png.pixels))).toBe(true);
  });

  it("keeps only IHDR, PLTE, tRNS, IDAT and IEND, in the encoder's order", async () => {
    const { bytes } = await composeOn("pattern", 200, 100, DEFAULT_FRAME_STYLE);
    const types = pngChunks(bytes).map((chunk) => chunk.type);
    expect(types[0]).toBe("IHDR");
    expect(types.at(-1)).toBe("IEND");
    expect(types.filter((type) => !["IHDR", "PLTE", "tRNS", "IDAT", "IEND"].includes(type))).toEqual([]);
    expect(types).toContain("IDAT");
  });

  it("fails without an image before decoding anything", async () => {
    const result = await app.driver.executeAsyncScript(
      "const done = arguments[1]; window.quillframeRenderHarness.compose(arguments[0]).then(done);",
      { imageDataUrl: null, imageNaturalWidth: 10, imageNaturalHeight: 10, frameStyle: RAW, layers: [] },
    );
    expect(result).toEqual({ ok: false, error: { key: "status.nothing_to_export" } });
  });
});

describe("layers in the export", () => {
  it.each([
    ["a hidden layer", { ...made(layers.createRectLayer({ x: 20, y: 20, width: 100, height: 60 }, "#ff0000", 6, "#00ff00")), visible: false }],
    ["a text layer with empty text", made(layers.createTextLayer({ x: 20, y: 20, width: 100, height: 60 }, "", "#ff0000", 24, "sans-serif", "bold", "normal", "left"))],
  ])("%s leaves no trace", async (_, layer) => {
    const withLayer = await composeOn("pattern", 200, 120, DEFAULT_FRAME_STYLE, [layer]);
    const without = await composeOn("pattern", 200, 120, DEFAULT_FRAME_STYLE);
    expect(Buffer.from(withLayer.png.pixels).equals(Buffer.from(without.png.pixels))).toBe(true);
  });

  it("blurs with the three-pass box blur, edge pixels repeating at the image edge", async () => {
    const [width, height] = [64, 48];
    const layer = { x: 0, y: 20, width: 30, height: 14 };
    const blur = made(layers.createLayer("blur", layer, { name: "manual-blur" }));
    const { png } = await composeOn("pattern", width, height, RAW, [blur]);
    const { radius, margin } = exportBlurRadius(1, 1);
    // The layer grown by the margin, cut to the content box (the whole image here); it stays
    // clear of the output's rounded corners, so it holds the pattern as drawn.
    const region = { x: 0, y: layer.y - margin, width: layer.width + margin, height: layer.height + 2 * margin };
    const expected = new Uint8ClampedArray(region.width * region.height * 4);
    for (let y = 0; y < region.height; y += 1)
      for (let x = 0; x < region.width; x += 1) expected.set(patternPixel(region.x + x, region.y + y), (y * region.width + x) * 4);
    boxBlurRgba(expected, region.width, region.height, radius);
    // Every pixel of the layer except the four 4 × 4 squares its rounded corners cut.
    const inCorner = (x: number, y: number) =>
      (x < layer.x + 4 || x >= layer.x + layer.width - 4) && (y < layer.y + 4 || y >= layer.y + layer.height - 4);
    let compared = 0;
    for (let y = layer.y; y < layer.y + layer.height; y += 1) {
      for (let x = layer.x; x < layer.x + layer.width; x += 1) {
        if (inCorner(x, y)) continue;
        const at = ((y - region.y) * region.width + (x - region.x)) * 4;
        expect(png.pixel(x, y)).toEqual(Array.from(expected.subarray(at, at + 4)));
        compared += 1;
      }
    }
    expect(compared).toBe(30 * 14 - 4 * 16);
    expect(png.pixel(40, 25)).toEqual(patternPixel(40, 25));
    expect(png.pixel(10, 19)).toEqual(patternPixel(10, 19));
  });

  it("writes the same noise for the same layer every time, and other noise for another id", async () => {
    const noise = made(layers.createLayer("noise", { x: 10, y: 8, width: 20, height: 12 }, { name: "manual-noise", opacity: 0.3 }));
    const first = await composeOn("white", 64, 32, RAW, [noise]);
    const second = await composeOn("white", 64, 32, RAW, [noise]);
    const other = await composeOn("white", 64, 32, RAW, [{ ...noise, id: `${noise.id}x` }]);
    expect(first.bytes.equals(second.bytes)).toBe(true);
    const expected = noisePixels(noise.id, 20, 12);
    for (let y = 0; y < 12; y += 1)
      for (let x = 0; x < 20; x += 1) expect(first.png.pixel(10 + x, 8 + y)).toEqual(Array.from(expected.subarray((y * 20 + x) * 4, (y * 20 + x) * 4 + 4)));
    expect(Buffer.from(other.png.pixels).equals(Buffer.from(first.png.pixels))).toBe(false);
  });

  it("draws the full head of an arrow shorter than its head, pointing along the shaft", async () => {
    const arrow = made(layers.createArrowLayer(100, 50, 104, 50, "#ff0000", 3));
    const { png } = await composeOn("white", 200, 100, RAW, [arrow]);
    expect(png.pixel(95, 53)).toEqual([255, 0, 0, 255]);
    expect(png.pixel(95, 46)).toEqual([255, 0, 0, 255]);
    expect(png.pixel(110, 50)).toEqual([255, 255, 255, 255]);
    expect(png.pixel(86, 50)).toEqual([255, 255, 255, 255]);
  });

  it("puts a callout's pointer on the top edge for a tip above or inside, on the bottom edge for a tip on the bottom line", async () => {
    const box = { x: 50, y: 60, width: 160, height: 54 };
    const callout = (tip: { x: number; y: number }) => made(layers.createCalloutLayer(box, "", "#00ff00", "#ffffff", tip, 14, "sans-serif", "600"));
    const above = await composeOn("black", 320, 200, RAW, [callout({ x: 90, y: 20 })]);
    expect(above.png.pixel(90, 40)[1]).toBeGreaterThan(200);
    const inside = await composeOn("black", 320, 200, RAW, [callout({ x: 90, y: 90 })]);
    expect(inside.png.pixel(86, 75)).toEqual([0, 255, 0, 255]);
    const onBottom = await composeOn("black", 320, 200, RAW, [callout({ x: 300, y: 114 })]);
    expect(onBottom.png.pixel(260, 114)).toEqual([0, 255, 0, 255]);
    expect(onBottom.png.pixel(250, 95)).toEqual([0, 0, 0, 255]);
  });

  it("draws a step resized to 40 × 20 as a disc of radius 10", async () => {
    const step = { ...made(layers.createStepLayer(120, 110, 1, "#ff0000", 40)), text: "", bounds: { x: 100, y: 100, width: 40, height: 20 } };
    const { png } = await composeOn("white", 240, 200, RAW, [step]);
    expect(png.pixel(120, 102)).toEqual([255, 0, 0, 255]);
    expect(png.pixel(128, 110)).toEqual([255, 0, 0, 255]);
    expect(png.pixel(120, 98)).toEqual([255, 255, 255, 255]);
    expect(png.pixel(133, 110)).toEqual([255, 255, 255, 255]);
  });
});
