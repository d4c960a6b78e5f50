// The editor canvas in the app's web view, driven by real pointer and key input through
// WebDriver. support/pageScript.ts bundles the workspace the main view mounts (harness/
// canvasHarness.tsx) and runs it in the app's web view; the harness hands the test its store,
// through which it picks tools and reads the layers. Files arrive by drop.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { Key, Origin, type WebDriver } from "selenium-webdriver";
import type { AnnotationLayer } from "../ui/editor/model/annotationLayer";
import type { EditorTool } from "../ui/editor/store/editorTypes";
import { waitFor } from "./support/app";
import { click, pointerGesture, screenPoint } from "./support/canvasDriver";
import { openCanvasHarness, type CanvasHarnessApp } from "./support/canvasHarnessApp";
import { dropFiles, waitForAnnotationOverlay, waitForShownImage } from "./support/editorPage";
import { testOutput } from "./support/paths";
import { dataUrlBytes } from "./support/pngReader";
import { encodePng } from "./support/pngWriter";
import { screenshot } from "./support/x11";

let harness: CanvasHarnessApp;
let driver: WebDriver;

// Small enough to be shown at scale 1 in the main window, so every image point has its own screen pixel.
const IMAGE = { width: 360, height: 240 };
const photo = encodePng(IMAGE.width, IMAGE.height, (x, y) => [40 + ((x * 3) % 180), 90 + ((y * 2) % 120), 160, 255]);

const storeCall = (expression: string, ...args: unknown[]) => harness.storeCall(expression, ...args);

const layers = async () => (await storeCall("state.layers")) as AnnotationLayer[];
const undoDepth = async () => (await storeCall("state.history.past.length")) as number;
const setTool = (tool: EditorTool) => storeCall("state.setActiveTool(arguments[0])", tool);

/** A fresh document: the same photo loaded again (layers, selection and zoom start over). */
async function freshDocument(): Promise<void> {
  await storeCall("state.resetDocument()");
  await dropFiles(driver, [{ name: "photo.png", type: "image/png", bytes: photo }]);
  await waitForShownImage(driver);
  await waitForAnnotationOverlay(driver);
  const shownWidth = await driver.executeScript("return document.querySelector('.qf-annotation-overlay').getBoundingClientRect().width");
  expect(shownWidth).toBe(IMAGE.width);
}

beforeAll(async () => {
  harness = await openCanvasHarness("canvas");
  driver = harness.driver;
});

afterAll(async () => {
  await harness?.close();
});

beforeEach(async () => {
  await freshDocument();
});

describe("drawing with the tools", () => {
  it("a click with the rectangle tool creates nothing; a 3 × 1 drag makes a rectangle of height 1", async () => {
    await setTool("rect");
    await click(driver, { x: 100, y: 100 });
    expect(await layers()).toHaveLength(0);
    await pointerGesture(driver, [{ x: 100, y: 100 }, { x: 103, y: 101 }]);
    const [rect] = await layers();
    expect(rect).toMatchObject({ type: "rect", bounds: { x: 100, y: 100, width: 3, height: 1 } });
    const outline = await driver.executeScript("const r = document.querySelector('.qf-selection-outline'); return [r.getAttribute('width'), r.getAttribute('height')];");
    expect(outline).toEqual(["11", "9"]);
  });

  it("an arrow click makes an arrow of zero length at the point", async () => {
    await setTool("arrow");
    await click(driver, { x: 250, y: 120 });
    expect(await layers()).toMatchObject([{ type: "arrow", points: [250, 120, 250, 120] }]);
    // The one layer's group holds the shaft and the head.
    expect(await driver.executeScript("return document.querySelectorAll('.qf-annotation-overlay > g:not(.qf-selection-marks) path').length")).toBe(2);
  });

  it("a 20 × 60 callout drag becomes a 160 × 54 box at the start point, open for typing", async () => {
    await setTool("callout");
    await pointerGesture(driver, [{ x: 200, y: 150 }, { x: 210, y: 180 }, { x: 220, y: 210 }]);
    expect(await layers()).toMatchObject([{ type: "callout", bounds: { x: 200, y: 150, width: 160, height: 54 }, tailX: 220, tailY: 228, text: "Comment" }]);
    expect(await driver.executeScript("return document.activeElement?.className")).toBe("qf-inline-text-editor");
  });

  it("the pen pressed on an existing rectangle draws instead of selecting it", async () => {
    await setTool("rect");
    await pointerGesture(driver, [{ x: 100, y: 100 }, { x: 300, y: 220 }]);
    await storeCall("state.selectLayer(null)");
    await setTool("pen");
    await pointerGesture(driver, [{ x: 150, y: 150 }, { x: 160, y: 155 }, { x: 175, y: 170 }]);
    const drawn = await layers();
    expect(drawn.map((layer) => layer.type)).toEqual(["rect", "pen"]);
    expect(drawn[1]?.points).toEqual([150, 150, 160, 155, 175, 170]);
    expect(await storeCall("state.selectedLayerId")).toBe(drawn[1]?.id);
  });
});

describe("typing and keys", () => {
  it("Delete and Backspace while typing edit the text; after Enter, Delete removes the layer", async () => {
    await setTool("text");
    await click(driver, { x: 80, y: 60 });
    await waitFor(async () => ((await driver.executeScript("return document.activeElement?.className")) === "qf-inline-text-editor" ? true : undefined), "the text editor");
    await driver.actions().sendKeys("Hello").perform();
    await driver.actions().sendKeys(Key.HOME, Key.DELETE, Key.END, Key.BACK_SPACE).perform();
    expect(await layers()).toMatchObject([{ type: "text", text: "ell" }]);
    await screenshot(harness.desktop.display, join(testOutput, "canvas-text-editor.png"));
    const before = await undoDepth();
    await driver.actions().sendKeys(Key.ENTER).perform();
    expect(await driver.executeScript("return document.querySelector('.qf-inline-text-editor')")).toBeNull();
    expect(await undoDepth()).toBe(before + 1);
    await driver.actions().sendKeys(Key.DELETE).perform();
    expect(await layers()).toHaveLength(0);
  });

  it("a ten-step drag of a layer is one undo step, undone with Ctrl+Z and redone with Ctrl+Shift+Z", async () => {
    await setTool("rect");
    await pointerGesture(driver, [{ x: 100, y: 100 }, { x: 200, y: 160 }]);
    await setTool("select");
    expect((await layers())[0]?.bounds).toEqual({ x: 100, y: 100, width: 100, height: 60 });
    const before = await undoDepth();
    await pointerGesture(driver, Array.from({ length: 11 }, (_, step) => ({ x: 150 + step * 4, y: 130 + step * 2 })));
    expect((await layers())[0]?.bounds).toMatchObject({ x: 140, y: 120 });
    expect(await undoDepth()).toBe(before + 1);
    await driver.actions().keyDown(Key.CONTROL).sendKeys("z").keyUp(Key.CONTROL).perform();
    expect((await layers())[0]?.bounds).toMatchObject({ x: 100, y: 100 });
    await driver.actions().keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys("z").keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
    expect((await layers())[0]?.bounds).toMatchObject({ x: 140, y: 120 });
  });

  it("Escape clears the selection; the resize handle resizes from the top-left corner", async () => {
    await setTool("circle");
    await pointerGesture(driver, [{ x: 200, y: 100 }, { x: 260, y: 140 }]);
    await setTool("select");
    await pointerGesture(driver, [{ x: 261, y: 141 }, { x: 280, y: 160 }, { x: 300, y: 180 }]);
    expect((await layers())[0]?.bounds).toEqual({ x: 200, y: 100, width: 60 + 39, height: 40 + 39 });
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    expect(await storeCall("state.selectedLayerId")).toBeNull();
  });
});

describe("the view", () => {
  it("shows one layer of every kind, and exports them", async () => {
    const gestures: [EditorTool, { x: number; y: number }[]][] = [
      ["highlight", [{ x: 15, y: 10 }, { x: 110, y: 30 }]],
      ["pen", [{ x: 15, y: 50 }, { x: 35, y: 40 }, { x: 55, y: 60 }, { x: 75, y: 45 }]],
      ["line", [{ x: 15, y: 80 }, { x: 95, y: 95 }]],
      ["arrow", [{ x: 15, y: 115 }, { x: 100, y: 135 }]],
      ["rect", [{ x: 130, y: 10 }, { x: 195, y: 55 }]],
      ["circle", [{ x: 205, y: 10 }, { x: 265, y: 55 }]],
      ["blur", [{ x: 275, y: 10 }, { x: 350, y: 70 }]],
      ["blackout", [{ x: 130, y: 70 }, { x: 180, y: 90 }]],
      ["noise", [{ x: 190, y: 70 }, { x: 260, y: 105 }]],
      ["step", [{ x: 300, y: 100 }]],
      ["callout", [{ x: 20, y: 150 }, { x: 140, y: 185 }]],
      ["text", [{ x: 170, y: 140 }]],
    ];
    for (const [tool, points] of gestures) {
      await setTool(tool);
      await pointerGesture(driver, points);
      await storeCall("state.setEditingLayerId(null)");
    }
    await storeCall("state.selectLayer(null)");
    const kinds = (await layers()).map((layer) => layer.type);
    expect(kinds).toEqual(gestures.map(([tool]) => tool));
    await screenshot(harness.desktop.display, join(testOutput, "canvas-every-kind.png"));
    const exported = (await driver.executeAsyncScript("const done = arguments[0]; window.quillframeCanvasHarness.exportShown().then(done);")) as {
      ok: boolean;
      data: string;
    };
    expect(exported.ok).toBe(true);
    writeFileSync(join(testOutput, "export-every-kind.png"), dataUrlBytes(exported.data));

    // The selected callout's marks, and a rectangle being drawn over the layers.
    await storeCall("state.selectLayer(state.layers[10].id)");
    await setTool("rect");
    const from = await screenPoint(driver, { x: 200, y: 160 });
    const to = await screenPoint(driver, { x: 330, y: 225 });
    await driver.actions({ async: true }).move({ ...from, origin: Origin.VIEWPORT }).press().move({ ...to, origin: Origin.VIEWPORT }).perform();
    expect(await driver.executeScript("return document.querySelectorAll('.qf-pending-shape path').length")).toBe(1);
    await screenshot(harness.desktop.display, join(testOutput, "canvas-selection-and-preview.png"));
    await driver.actions({ async: true }).release().perform();
    expect((await layers()).at(-1)).toMatchObject({ type: "rect", bounds: { x: 200, y: 160, width: 130, height: 65 } });
  });
});
