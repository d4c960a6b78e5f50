// Crop mode in the app's web view, driven by real pointer and key input through WebDriver.
// The editor workspace runs from the canvas harness (harness/canvasHarness.tsx), which hands
// the test the store: the crop tool is picked through it, everything else is pressed,
// dragged and typed as a user would.
import { join } from "node:path";
import { Key, Origin, type WebDriver } from "selenium-webdriver";
import type { AnnotationLayer } from "../ui/editor/model/annotationLayer";
import type { Bounds } from "../ui/editor/model/bounds";
import type { EditorTool } from "../ui/editor/store/editorTypes";
import { waitFor } from "./support/app";
import { pointerGesture, type Point } from "./support/canvasDriver";
import { openCanvasHarness, type CanvasHarnessApp } from "./support/canvasHarnessApp";
import { dropFiles, shownImageUrl, waitForAnnotationOverlay, waitForShownImage } from "./support/editorPage";
import { testOutput } from "./support/paths";
import { dataUrlBytes, decodePng } from "./support/pngReader";
import { encodePng } from "./support/pngWriter";
import { screenshot } from "./support/x11";

let harness: CanvasHarnessApp;
let driver: WebDriver;

const IMAGE = { width: 1000, height: 500 };
const colourAt = (x: number, y: number): [number, number, number, number] => [x % 256, y % 256, (x * 7 + y * 3) % 256, 255];
const photo = encodePng(IMAGE.width, IMAGE.height, colourAt);
const START_BOX = { x: 100, y: 50, width: 800, height: 400 };

const storeCall = (expression: string, ...args: unknown[]) => harness.storeCall(expression, ...args);

const cropBounds = async () => (await storeCall("state.cropSession && state.cropSession.bounds")) as Bounds | null;
const layers = async () => (await storeCall("state.layers")) as AnnotationLayer[];
const setTool = (tool: EditorTool) => storeCall("state.setActiveTool(arguments[0])", tool);

interface Rect {
  readonly left: number;
  readonly top: number;
  readonly width: number;
  readonly height: number;
}

async function rectOf(selector: string): Promise<Rect> {
  return (await driver.executeScript(
    `const r = document.querySelector(arguments[0]).getBoundingClientRect();
     return { left: r.left, top: r.top, width: r.width, height: r.height };`,
    selector,
  )) as Rect;
}

const centre = (rect: Rect): Point => ({ x: Math.round(rect.left + rect.width / 2), y: Math.round(rect.top + rect.height / 2) });

/** A real drag in viewport pixels: press at the first point, one move per further point, release. */
async function drag(points: readonly Point[]): Promise<void> {
  const [first, ...rest] = points;
  if (first === undefined) return;
  let actions = driver.actions({ async: true }).move({ ...first, origin: Origin.VIEWPORT }).press();
  for (const point of rest) actions = actions.move({ ...point, origin: Origin.VIEWPORT, duration: 0 });
  await actions.release().perform();
}

/** The content box on screen, and points just past each of its edges (inside the window). */
async function contentEdges() {
  const content = await rectOf(".qf-annotation-overlay");
  const viewport = (await driver.executeScript("return { width: innerWidth, height: innerHeight }")) as { width: number; height: number };
  return {
    content,
    pastLeft: Math.max(1, Math.floor(content.left) - 30),
    pastTop: Math.max(1, Math.floor(content.top) - 30),
    pastRight: Math.min(viewport.width - 2, Math.ceil(content.left + content.width) + 30),
    pastBottom: Math.min(viewport.height - 2, Math.ceil(content.top + content.height) + 30),
  };
}

async function freshDocument(): Promise<void> {
  await storeCall("state.resetDocument()");
  const previous = await shownImageUrl(driver);
  await dropFiles(driver, [{ name: "wide.png", type: "image/png", bytes: photo }]);
  await waitForShownImage(driver, previous);
  await waitForAnnotationOverlay(driver);
}

async function openCrop(): Promise<void> {
  await setTool("crop");
  await waitFor(async () => ((await driver.executeScript("return document.querySelector('.qf-crop-box') !== null")) ? true : undefined), "the crop box");
}

beforeAll(async () => {
  harness = await openCanvasHarness("crop");
  driver = harness.driver;
});

afterAll(async () => {
  await harness?.close();
});

beforeEach(async () => {
  await freshDocument();
});

describe("the crop box", () => {
  it("starts 10 % inside each edge of a 1000 × 500 image, in the store and on screen", async () => {
    await openCrop();
    expect(await cropBounds()).toEqual(START_BOX);
    const content = await rectOf(".qf-annotation-overlay");
    const box = await rectOf(".qf-crop-box");
    const scaleX = content.width / IMAGE.width;
    const scaleY = content.height / IMAGE.height;
    expect(box.left - content.left).toBeCloseTo(100 * scaleX, 0);
    expect(box.top - content.top).toBeCloseTo(50 * scaleY, 0);
    expect(box.width).toBeCloseTo(800 * scaleX, 0);
    expect(box.height).toBeCloseTo(400 * scaleY, 0);
    // Each handle is a 10 × 10 square centred on its corner or edge midpoint.
    const se = await rectOf('.qf-crop-handle[data-handle="se"]');
    expect([se.width, se.height]).toEqual([10, 10]);
    expect(se.left + 5).toBeCloseTo(box.left + box.width, 0);
    expect(se.top + 5).toBeCloseTo(box.top + box.height, 0);
    expect(await driver.executeScript("return document.querySelectorAll('.qf-crop-handle').length")).toBe(8);
    await screenshot(harness.desktop.display, join(testOutput, "crop-open.png"));
  });

  it("a corner dragged past the bottom-right edges stops at both", async () => {
    await openCrop();
    const edges = await contentEdges();
    const handle = centre(await rectOf('.qf-crop-handle[data-handle="se"]'));
    await drag([handle, { x: handle.x + 10, y: handle.y + 5 }, { x: edges.pastRight, y: edges.pastBottom }]);
    expect(await cropBounds()).toEqual({ x: 100, y: 50, width: 900, height: 450 });
    await screenshot(harness.desktop.display, join(testOutput, "crop-dragged-corner.png"));
  });

  it("the box moved past the left and top edges stops there, and moving back in the same drag undoes it", async () => {
    await openCrop();
    const edges = await contentEdges();
    const press = centre(await rectOf(".qf-crop-box"));
    const from = driver.actions({ async: true }).move({ ...press, origin: Origin.VIEWPORT }).press();
    await from.move({ x: edges.pastLeft, y: edges.pastTop, origin: Origin.VIEWPORT, duration: 0 }).perform();
    // The press point moved further than the box's distance from the corner: it stops at the edges.
    expect(await cropBounds()).toEqual({ x: 0, y: 0, width: 800, height: 400 });
    await driver.actions({ async: true }).move({ ...press, origin: Origin.VIEWPORT, duration: 0 }).perform();
    expect(await cropBounds()).toEqual(START_BOX);
    await driver.actions({ async: true }).release().perform();
  });

  it("the box moved past the right edge keeps its corner and shrinks, never below 8 pixels", async () => {
    await openCrop();
    const edges = await contentEdges();
    const press = centre(await rectOf(".qf-crop-box"));
    await drag([press, { x: press.x + 5, y: press.y }, { x: edges.pastRight, y: press.y }]);
    const moved = (await cropBounds()) as Bounds;
    expect(moved.y).toBe(50);
    expect(moved.x).toBeGreaterThan(100);
    expect(moved.x + moved.width).toBeCloseTo(IMAGE.width, 6);
    expect(moved.width).toBeLessThan(800);
    expect(moved.width).toBeGreaterThanOrEqual(8);

    const east = centre(await rectOf('.qf-crop-handle[data-handle="e"]'));
    await drag([east, { x: edges.pastLeft, y: east.y }]);
    expect(await cropBounds()).toMatchObject({ x: moved.x, width: 8 });
  });

  it("presses on the content box go to the crop, not to the drawing tools", async () => {
    await storeCall("state.setActiveTool('rect')");
    await openCrop();
    const content = await rectOf(".qf-annotation-overlay");
    // Outside the box, on the dimmed part of the image.
    await drag([{ x: Math.round(content.left + 10), y: Math.round(content.top + 10) }, { x: Math.round(content.left + 60), y: Math.round(content.top + 20) }]);
    expect(await layers()).toEqual([]);
    expect(await cropBounds()).toEqual(START_BOX);
  });
});

describe("applying and cancelling", () => {
  it("Apply on an annotated image leaves no annotations; one undo brings back the full image and its layers", async () => {
    await setTool("rect");
    await pointerGesture(driver, [{ x: 150, y: 100 }, { x: 400, y: 300 }]);
    await setTool("arrow");
    await pointerGesture(driver, [{ x: 600, y: 80 }, { x: 850, y: 420 }]);
    const annotated = await layers();
    expect(annotated.map((layer) => layer.type)).toEqual(["rect", "arrow"]);
    const original = await shownImageUrl(driver);
    await driver.executeScript(
      `window.__statusLog = [];
       window.quillframeCanvasHarness.store.subscribe((state) => window.__statusLog.push(state.statusMessage && state.statusMessage.key));`,
    );

    await openCrop();
    const apply = await driver.findElement({ css: ".qf-crop-actions .qf-button-primary" });
    expect(await apply.getText()).toBe("Apply crop");
    await apply.click();
    const cropped = await waitForShownImage(driver, original);

    expect(await storeCall("[state.imageNaturalWidth, state.imageNaturalHeight, state.layers.length, state.activeTool, state.cropSession]")).toEqual([
      800, 400, 0, "select", null,
    ]);
    expect(await driver.executeScript("return window.__statusLog")).toContain("status.crop_applied");
    expect(await driver.executeScript("return document.querySelector('.qf-crop-overlay')")).toBeNull();
    // The cut is pixel for pixel: image point (x, y) of the crop is (x + 100, y + 50) of the original.
    const pixels = decodePng(dataUrlBytes(cropped));
    expect([pixels.width, pixels.height]).toEqual([800, 400]);
    for (const [x, y] of [[0, 0], [799, 0], [0, 399], [799, 399], [313, 171]] as const) {
      expect(pixels.pixel(x, y)).toEqual(colourAt(x + 100, y + 50));
    }
    await screenshot(harness.desktop.display, join(testOutput, "crop-applied.png"));

    await driver.actions().keyDown(Key.CONTROL).sendKeys("z").keyUp(Key.CONTROL).perform();
    await waitForShownImage(driver, cropped);
    expect(await shownImageUrl(driver)).toBe(original);
    expect(await storeCall("[state.imageNaturalWidth, state.imageNaturalHeight]")).toEqual([1000, 500]);
    expect(await layers()).toEqual(annotated);
  });

  it("Escape cancels the crop; Enter applies it", async () => {
    await openCrop();
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    expect(await storeCall("[state.cropSession, state.activeTool]")).toEqual([null, "select"]);
    expect(await storeCall("state.imageNaturalWidth")).toBe(1000);

    await openCrop();
    const original = await shownImageUrl(driver);
    await driver.actions().sendKeys(Key.ENTER).perform();
    await waitForShownImage(driver, original);
    expect(await storeCall("[state.imageNaturalWidth, state.imageNaturalHeight, state.cropSession]")).toEqual([800, 400, null]);
  });
});
