// The editor draws every layer twice: as SVG in the view and on a 2D canvas in the export. This
// draws one layer of each kind with the real tools and compares, at sampled pixels per kind, what
// the X server shows with the exported PNG. The two may differ only where the drawing rules say
// so: the export applies a layer's opacity (a highlight is lighter there), a step's disc has
// radius width/2 in the view and min(width, height)/2 in the export, the view's blur is a Gaussian
// and the export's a box blur, and a text's first baseline sits lower in the view.
import { execFile } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { Key, type WebDriver } from "selenium-webdriver";
import type { AnnotationLayer } from "../ui/editor/model/annotationLayer";
import type { EditorTool } from "../ui/editor/store/editorTypes";
import { waitFor } from "./support/app";
import { click, pointerGesture, type Point } from "./support/canvasDriver";
import { openCanvasHarness, type CanvasHarnessApp } from "./support/canvasHarnessApp";
import { dropFiles, waitForAnnotationOverlay, waitForShownImage } from "./support/editorPage";
import { testOutput } from "./support/paths";
import { dataUrlBytes, decodePng, type DecodedPng } from "./support/pngReader";
import { encodePng } from "./support/pngWriter";
import { screenshot, visibleWindows } from "./support/x11";

const run = promisify(execFile);

type Rgb = readonly [number, number, number];

const IMAGE = { width: 360, height: 240 };
const GREY: Rgb = [120, 120, 120];
// Left and right of the blur layer's middle the photo is dark and light, so a blur shows.
const BLUR_SPLIT = 320;
const DARK: Rgb = [40, 40, 40];
const LIGHT: Rgb = [220, 220, 220];

function photoPixel(x: number): Rgb {
  if (x < 280) return GREY;
  return x < BLUR_SPLIT ? DARK : LIGHT;
}

const photo = encodePng(IMAGE.width, IMAGE.height, (x) => [...photoPixel(x), 255]);

let harness: CanvasHarnessApp;
let driver: WebDriver;

const storeCall = (expression: string, ...args: unknown[]) => harness.storeCall(expression, ...args);

/** A CSS colour of the forms the editor stores: "#rrggbb" or "rgba(r, g, b, a)". */
function parseColour(text: string): { rgb: Rgb; alpha: number } {
  const hex = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(text);
  if (hex !== null) return { rgb: [parseInt(hex[1] ?? "", 16), parseInt(hex[2] ?? "", 16), parseInt(hex[3] ?? "", 16)], alpha: 1 };
  const rgba = /^rgba\((\d+),\s*(\d+),\s*(\d+),\s*([\d.]+)\)$/.exec(text);
  if (rgba !== null) return { rgb: [Number(rgba[1]), Number(rgba[2]), Number(rgba[3])], alpha: Number(rgba[4]) };
  throw new Error(`unexpected colour ${text}`);
}

function over(background: Rgb, colour: Rgb, alpha: number): Rgb {
  return [0, 1, 2].map((i) => Math.round((background[i] ?? 0) * (1 - alpha) + (colour[i] ?? 0) * alpha)) as unknown as Rgb;
}

/** The view's colour and the export's colour of `paint` drawn by `layer` over `background`. */
function painted(layer: AnnotationLayer, paint: string, background: Rgb): { view: Rgb; exported: Rgb } {
  const { rgb, alpha } = parseColour(paint);
  return { view: over(background, rgb, alpha), exported: over(background, rgb, alpha * (layer.opacity ?? 1)) };
}

const distance = (a: readonly number[], b: readonly number[]) => Math.max(...[0, 1, 2].map((i) => Math.abs((a[i] ?? 0) - (b[i] ?? 0))));

/** The two pictures of the document: the view as the X server shows it, and the exported PNG. */
interface Pictures {
  view(point: Point): Rgb;
  exported(point: Point): Rgb;
}

/** What the X server shows; `view` reads the screen pixel under the centre of an image pixel. */
async function takePictures(): Promise<Pictures> {
  const onDisplay = { env: { ...process.env, DISPLAY: harness.desktop.display } };
  const [window] = await visibleWindows(harness.desktop.display, "Quillframe");
  if (window === undefined) throw new Error("the app's window is not shown");
  const geometry = (await run("xdotool", ["getwindowgeometry", "--shell", window], onDisplay)).stdout;
  const origin = { x: Number(/^X=(-?\d+)$/m.exec(geometry)?.[1]), y: Number(/^Y=(-?\d+)$/m.exec(geometry)?.[1]) };
  const box = (await driver.executeScript(
    "const r = document.querySelector('.qf-annotation-overlay').getBoundingClientRect(); return { left: r.left, top: r.top, scale: r.width / arguments[0] };",
    IMAGE.width,
  )) as { left: number; top: number; scale: number };
  const shot = join(testOutput, "view-export-screen.png");
  await screenshot(harness.desktop.display, shot);
  const { stdout: rgba } = await run("convert", [shot, "-depth", "8", "rgba:-"], { encoding: "buffer", maxBuffer: 64 << 20 });
  const screenWidth = Number((await run("identify", ["-format", "%w", shot])).stdout);

  const exported = (await driver.executeAsyncScript("const done = arguments[0]; window.quillframeCanvasHarness.exportShown().then(done);")) as {
    ok: boolean;
    data: string;
  };
  expect(exported.ok).toBe(true);
  const bytes = dataUrlBytes(exported.data);
  writeFileSync(join(testOutput, "view-export-file.png"), bytes);
  const file: DecodedPng = decodePng(bytes);
  expect([file.width, file.height]).toEqual([IMAGE.width, IMAGE.height]);

  return {
    view(point) {
      const x = origin.x + Math.floor(box.left + (point.x + 0.5) * box.scale);
      const y = origin.y + Math.floor(box.top + (point.y + 0.5) * box.scale);
      const offset = (y * screenWidth + x) * 4;
      return [rgba[offset] ?? 0, rgba[offset + 1] ?? 0, rgba[offset + 2] ?? 0];
    },
    exported(point) {
      const [r, g, b] = file.pixel(point.x, point.y);
      return [r ?? 0, g ?? 0, b ?? 0];
    },
  };
}

/** Draws with `tool` in `colour` along `points`, and returns the layer it made. */
async function draw(tool: EditorTool, colour: string, points: Point[]): Promise<AnnotationLayer> {
  // A new colour recolours the selected layer: the last one drawn must not take this one's.
  await storeCall("state.setEditingLayerId(null)");
  await storeCall("state.selectLayer(null)");
  await storeCall("state.setActiveColor(arguments[0])", colour);
  await storeCall("state.setActiveTool(arguments[0])", tool);
  const before = (await storeCall("state.layers.length")) as number;
  if (points.length === 1 && points[0] !== undefined) await click(driver, points[0]);
  else await pointerGesture(driver, points);
  const layers = (await storeCall("state.layers")) as AnnotationLayer[];
  expect(layers).toHaveLength(before + 1);
  return layers.at(-1) as AnnotationLayer;
}

const layerById = async (id: string) => ((await storeCall("state.layers")) as AnnotationLayer[]).find((layer) => layer.id === id) as AnnotationLayer;

beforeAll(async () => {
  harness = await openCanvasHarness("view-export");
  driver = harness.driver;
  // The export is then the photo at its own size: no padding, background, shadow or corner radius.
  await storeCall("state.setFramePadding(0)");
  await storeCall("state.setBorderRadius(0)");
  await storeCall("state.setShadow(0)");
  await storeCall("state.setBackground('none')");
  await dropFiles(driver, [{ name: "photo.png", type: "image/png", bytes: photo }]);
  await waitForShownImage(driver);
  await waitForAnnotationOverlay(driver);
});

afterAll(async () => {
  await harness?.close();
});

describe("the view and the export", () => {
  it("show every kind of layer alike, apart from the differences the drawing rules require", async () => {
    await storeCall("state.setActiveStrokeWidth(8)");
    await storeCall("state.setActiveShapeFillMode('none')");
    const rect = await draw("rect", "#2563eb", [{ x: 20, y: 20 }, { x: 80, y: 60 }]);
    const circle = await draw("circle", "#16a34a", [{ x: 100, y: 20 }, { x: 160, y: 60 }]);
    const pen = await draw("pen", "#9333ea", [{ x: 20, y: 80 }, { x: 40, y: 80 }, { x: 60, y: 80 }, { x: 60, y: 95 }, { x: 60, y: 110 }]);
    const line = await draw("line", "#ea580c", [{ x: 80, y: 80 }, { x: 140, y: 80 }]);
    const arrow = await draw("arrow", "#0891b2", [{ x: 160, y: 80 }, { x: 240, y: 80 }]);
    const highlight = await draw("highlight", "#db2777", [{ x: 20, y: 130 }, { x: 100, y: 160 }]);
    const blackout = await draw("blackout", "#db2777", [{ x: 120, y: 130 }, { x: 170, y: 160 }]);
    const callout = await draw("callout", "#4f46e5", [{ x: 20, y: 175 }, { x: 30, y: 200 }]);
    const noise = await draw("noise", "#000000", [{ x: 190, y: 175 }, { x: 260, y: 225 }]);
    const blur = await draw("blur", "#000000", [{ x: 290, y: 20 }, { x: 350, y: 80 }]);
    const drawnStep = await draw("step", "#ca8a04", [{ x: 220, y: 140 }]);
    await storeCall("state.resizeLayer(arguments[0], 40, 20)", drawnStep.id);
    const step = await layerById(drawnStep.id);
    await storeCall("state.selectLayer(null)");
    await storeCall("state.setActiveFontSize(40)");
    const drawnText = await draw("text", "#be123c", [{ x: 285, y: 110 }]);
    await waitFor(async () => ((await driver.executeScript("return document.activeElement?.className")) === "qf-inline-text-editor" ? true : undefined), "the text editor");
    await driver.actions().sendKeys("IIII", Key.ENTER).perform();
    const text = await layerById(drawnText.id);
    expect(text.text).toBe("IIII");
    await storeCall("state.selectLayer(null)");
    await storeCall("state.setActiveTool('select')");

    const shot = await takePictures();
    const stroke = (layer: AnnotationLayer) => layer.stroke ?? "#ef4444";

    // [what, image pixel, the view's colour, the export's colour]
    const samples: [string, Point, Rgb, Rgb][] = [];
    const sample = (what: string, point: Point, layer: AnnotationLayer, paint: string, background: Rgb = GREY) => {
      const { view, exported } = painted(layer, paint, background);
      samples.push([what, point, view, exported]);
    };
    sample("photo, untouched", { x: 250, y: 30 }, rect, "rgba(0, 0, 0, 0)");
    sample("rectangle outline", { x: 20, y: 40 }, rect, stroke(rect));
    sample("rectangle inside, unfilled", { x: 50, y: 40 }, rect, "rgba(0, 0, 0, 0)");
    sample("ellipse outline", { x: 100, y: 40 }, circle, stroke(circle));
    sample("ellipse inside, unfilled", { x: 130, y: 40 }, circle, "rgba(0, 0, 0, 0)");
    sample("pen, first segment", { x: 40, y: 80 }, pen, stroke(pen));
    sample("pen, second segment", { x: 60, y: 100 }, pen, stroke(pen));
    sample("line", { x: 110, y: 80 }, line, stroke(line));
    sample("arrow shaft", { x: 190, y: 80 }, arrow, stroke(arrow));
    sample("arrow head beside the shaft", { x: 215, y: 89 }, arrow, stroke(arrow));
    sample("highlight", { x: 60, y: 145 }, highlight, highlight.fill ?? "rgba(250, 204, 21, 0.4)");
    sample("blackout", { x: 145, y: 145 }, blackout, "#000000");
    sample("callout inside", { x: 40, y: 185 }, callout, callout.fill ?? "#ffffff");
    sample("callout outline", { x: callout.bounds.x, y: callout.bounds.y + 27 }, callout, stroke(callout));
    const disc = { x: step.bounds.x + step.bounds.width / 2, y: step.bounds.y + step.bounds.height / 2 };
    sample("step disc beside its number", { x: Math.floor(disc.x) - 7, y: Math.floor(disc.y) }, step, step.fill ?? stroke(step));
    for (const [what, point, view, exported] of samples) {
      expect(distance(shot.view(point), view), `${what}: view ${shot.view(point).join(",")}, expected ${view.join(",")}`).toBeLessThanOrEqual(8);
      expect(distance(shot.exported(point), exported), `${what}: export ${shot.exported(point).join(",")}, expected ${exported.join(",")}`).toBeLessThanOrEqual(8);
    }

    // Opacity applies only to the export: a highlight is lighter there.
    expect(highlight.opacity).toBeLessThan(1);
    expect(distance(shot.view({ x: 60, y: 145 }), shot.exported({ x: 60, y: 145 }))).toBeGreaterThan(8);

    // A 40 × 20 step: a disc of radius 20 in the view, 10 in the export.
    const outside = { x: Math.floor(disc.x) + 15, y: Math.floor(disc.y) };
    expect(distance(shot.view(outside), parseColour(step.fill ?? stroke(step)).rgb)).toBeLessThanOrEqual(8);
    expect(distance(shot.exported(outside), GREY)).toBeLessThanOrEqual(8);

    // Noise: random opaque colours, nothing of the photo, in both.
    for (const picture of [shot.view, shot.exported]) {
      const block = Array.from({ length: 64 }, (_, i) => picture({ x: noise.bounds.x + 10 + (i % 8) * 3, y: noise.bounds.y + 10 + Math.floor(i / 8) * 3 }));
      const reds = block.map(([red]) => red);
      const mean = reds.reduce((sum, red) => sum + red, 0) / reds.length;
      const spread = Math.sqrt(reds.reduce((sum, red) => sum + (red - mean) ** 2, 0) / reds.length);
      expect(spread).toBeGreaterThan(40);
      expect(block.filter((pixel) => distance(pixel, GREY) <= 2).length).toBeLessThan(8);
    }

    // Blur: the dark-light edge is smoothed in both (a Gaussian in the view, a box blur in the
    // export); the export's edge gives the middle grey.
    const middle = (picture: (point: Point) => Rgb) => ((picture({ x: BLUR_SPLIT - 1, y: 50 })[0] ?? 0) + (picture({ x: BLUR_SPLIT, y: 50 })[0] ?? 0)) / 2;
    const halfway = (DARK[0] + LIGHT[0]) / 2;
    expect(Math.abs(middle(shot.exported) - halfway)).toBeLessThanOrEqual(8);
    for (const picture of [shot.view, shot.exported]) {
      expect(picture({ x: BLUR_SPLIT - 4, y: 50 })[0]).toBeGreaterThan(DARK[0] + 20);
      expect(picture({ x: BLUR_SPLIT + 3, y: 50 })[0]).toBeLessThan(LIGHT[0] - 20);
    }
    expect(blur.type).toBe("blur");

    // Text: the same letters in the same columns (the baselines differ by rule, the columns not).
    const textColour = parseColour(stroke(text)).rgb;
    const inkColumns = (picture: (point: Point) => Rgb) => {
      const columns: number[] = [];
      for (let x = text.bounds.x - 4; x < IMAGE.width; x++) {
        for (let y = text.bounds.y; y < Math.min(IMAGE.height, text.bounds.y + 60); y++) {
          if (distance(picture({ x, y }), textColour) <= 24) {
            columns.push(x);
            break;
          }
        }
      }
      return columns;
    };
    const viewInk = inkColumns(shot.view);
    const fileInk = inkColumns(shot.exported);
    expect(viewInk.length).toBeGreaterThan(8);
    expect(Math.abs(viewInk.length - fileInk.length)).toBeLessThanOrEqual(4);
    expect(Math.abs((viewInk[0] ?? 0) - (fileInk[0] ?? 0))).toBeLessThanOrEqual(1);
    expect(Math.abs((viewInk.at(-1) ?? 0) - (fileInk.at(-1) ?? 0))).toBeLessThanOrEqual(1);
  });
});
