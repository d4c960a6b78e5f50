// The floating toolbar and the tool options bar in the real main view, used as a person would:
// buttons pressed and hovered through WebDriver, shapes drawn with real pointer gestures. The
// app keeps its store to itself, so results are read from what the page shows: the toolbar's
// own texts, the layers drawn in the annotation overlay, and the pixels on screen.
import { execFile } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { By, Key, Origin, type WebDriver, type WebElement } from "selenium-webdriver";
import { launchApp, waitFor, type AppUnderTest } from "./support/app";
import { pointerGesture, screenPoint, type Point } from "./support/canvasDriver";
import { startDesktop, type Desktop } from "./support/desktop";
import { dropFiles, statusText, waitForCanvasArea, waitForShownImage } from "./support/editorPage";
import { testOutput } from "./support/paths";
import { encodePng } from "./support/pngWriter";
import { screenshot, visibleWindows } from "./support/x11";

const run = promisify(execFile);

let desktop: Desktop;
let app: AppUnderTest;
let driver: WebDriver;

const IMAGE = { width: 360, height: 240 };
const GREY: [number, number, number] = [128, 128, 128];
const photo = encodePng(IMAGE.width, IMAGE.height, () => [...GREY, 255]);

const toolbarButton = (label: string): Promise<WebElement> =>
  driver.findElement(By.css(`.qf-floating-toolbar [aria-label="${label}"]`));

async function attributes(element: WebElement, names: readonly string[]): Promise<(string | null)[]> {
  return Promise.all(names.map((name) => element.getAttribute(name)));
}

/** Waits until `probe` holds, polling what the page shows. */
const until = (probe: () => Promise<boolean>, what: string) => waitFor(async () => ((await probe()) ? true : undefined), what);

async function openPhoto(): Promise<void> {
  await dropFiles(driver, [{ name: "photo.png", type: "image/png", bytes: photo }]);
  await waitForShownImage(driver);
  await until(async () => (await driver.executeScript("return document.querySelector('.qf-annotation-overlay') !== null")) === true, "the overlay");
}

/**
 * What the X server shows, saved to `file`, with a lookup of the pixel under a point of the
 * main window's page (CSS pixels; the page is shown at scale 1 from the window's corner).
 */
async function pixelsOnScreen(file: string): Promise<(point: Point) => number[]> {
  const onDisplay = { env: { ...process.env, DISPLAY: desktop.display } };
  await screenshot(desktop.display, file);
  const [window] = await visibleWindows(desktop.display, "Quillframe");
  if (window === undefined) throw new Error("the main window is not shown");
  const geometry = (await run("xdotool", ["getwindowgeometry", "--shell", window], onDisplay)).stdout;
  const origin = { x: Number(/^X=(-?\d+)$/m.exec(geometry)?.[1]), y: Number(/^Y=(-?\d+)$/m.exec(geometry)?.[1]) };
  const width = Number((await run("identify", ["-format", "%w", file])).stdout);
  const { stdout: rgba } = await run("convert", [file, "-depth", "8", "rgba:-"], { encoding: "buffer", maxBuffer: 64 << 20 });
  return (point) => {
    const offset = ((origin.y + point.y) * width + origin.x + point.x) * 4;
    return [...rgba.subarray(offset, offset + 3)];
  };
}

function expectColour(actual: readonly number[], expected: readonly number[]): void {
  const off = expected.map((channel, index) => Math.abs(channel - (actual[index] ?? -999)));
  expect(Math.max(...off), `pixel ${actual.join(",")} vs ${expected.join(",")}`).toBeLessThanOrEqual(3);
}

beforeAll(async () => {
  desktop = await startDesktop();
  mkdirSync(testOutput, { recursive: true });
  app = await launchApp(desktop, { name: "toolbar" });
  driver = app.driver;
  await waitForCanvasArea(app);
  await openPhoto();
});

afterAll(async () => {
  await app?.stop();
  await desktop?.stop();
});

describe("the floating toolbar in the main view", () => {
  it("fits the toolbar and the widest options bar inside the workspace of the default window, with one tab stop", async () => {
    await (await toolbarButton("Add text (T)")).click();
    // The bars take their compact density once they have been measured in place.
    const layout = await waitFor(async () => {
      const measured = (await driver.executeScript(
        `const area = document.querySelector('.qf-workspace').getBoundingClientRect();
         const inside = (selector) => {
           const box = document.querySelector(selector)?.getBoundingClientRect();
           return box !== undefined && box.left >= area.left && box.right <= area.right && box.top >= area.top;
         };
         const bar = document.querySelector('.qf-floating-toolbar');
         return { toolbar: inside('.qf-floating-toolbar'), options: inside('.qf-tool-options'),
                  label: bar.getAttribute('aria-label'),
                  stops: [...bar.querySelectorAll('button')].filter((b) => b.tabIndex === 0).length };`,
      )) as { toolbar: boolean; options: boolean };
      return measured.toolbar && measured.options ? measured : undefined;
    }, "both bars inside the workspace");
    await screenshot(desktop.display, join(testOutput, "toolbar-text-options.png"));
    expect(layout).toEqual({ toolbar: true, options: true, label: "Editing tools", stops: 1 });
    await (await toolbarButton("Select & Move (V)")).click();
    expect(await driver.findElements(By.css(".qf-tool-options"))).toHaveLength(0);
  });

  it("with the step tool active and the counter at 120, the icon shows 99 and the tooltip 120", async () => {
    await (await toolbarButton("Numbered step, next number 1")).click();
    // 119 steps placed by real clicks on a grid over the image leave the counter at 120.
    const points = Array.from({ length: 119 }, (_, index) => ({ x: 20 + (index % 17) * 19, y: 30 + Math.floor(index / 17) * 28 }));
    let clicks = driver.actions({ async: true });
    for (const point of points) {
      const at = await screenPoint(driver, point);
      clicks = clicks.move({ ...at, origin: Origin.VIEWPORT, duration: 0 }).press().release();
    }
    await clicks.perform();
    const numbers = (await driver.executeScript(
      "return [...document.querySelectorAll('.qf-annotation-overlay text')].map((text) => text.textContent)",
    )) as string[];
    expect(numbers).toHaveLength(119);
    expect(numbers.at(-1)).toBe("119");

    const step = await toolbarButton("Numbered step, next number 120");
    expect(await attributes(step, ["title", "data-tooltip", "aria-pressed"])).toEqual([
      "Numbered step (120) — click to place",
      "Numbered step (120)",
      "true",
    ]);
    expect(await step.getText()).toBe("99");

    // The tooltip really appears when the pointer rests on the button.
    await driver.actions({ async: true }).move({ origin: step }).perform();
    const tooltip = () =>
      driver.executeScript("const style = getComputedStyle(arguments[0], '::after'); return [style.content, style.opacity];", step) as Promise<string[]>;
    await until(async () => (await tooltip())[1] === "1", "the step tooltip");
    expect((await tooltip())[0]).toBe('"Numbered step (120)"');
    await screenshot(desktop.display, join(testOutput, "toolbar-step-120.png"));

    await (await toolbarButton("Reset step counter to 1")).click();
    await toolbarButton("Numbered step, next number 1");
    expect(await statusText(driver)).toBe("Step counter reset to 1");
  });

  it("choosing Circle (filled) in the drop-down draws circles filled with the active colour", async () => {
    await (await toolbarButton("Reset document")).click();
    await until(async () => (await driver.executeScript("return document.querySelector('.qf-canvas-image') === null")) === true, "the empty canvas");
    await openPhoto();

    const shapes = await toolbarButton("Shapes (Rectangle / Circle)");
    await driver.actions({ async: true }).move({ origin: shapes }).perform();
    const entry = await waitFor(async () => {
      const found = await driver.findElements(By.xpath("//*[@role='menuitemradio'][normalize-space()='Circle (filled)']"));
      return found[0];
    }, "the shapes menu");
    await screenshot(desktop.display, join(testOutput, "toolbar-shapes-menu.png"));
    await entry.click();
    expect(await driver.findElements(By.css("[role=menu]"))).toHaveLength(0);
    expect(await attributes(shapes, ["aria-pressed", "aria-expanded"])).toEqual(["true", "false"]);
    expect(await (await shapes.findElement(By.css("[data-shape-variant]"))).getAttribute("data-shape-variant")).toBe("circle-filled");

    // The options bar of a shape: colours and widths; blue becomes the active colour.
    await (await driver.findElement(By.css('.qf-tool-options [aria-label="Color: Blue"]'))).click();
    expect(await (await driver.findElement(By.css(".qf-tool-options [aria-pressed=true].qf-swatch"))).getAttribute("aria-label")).toBe("Color: Blue");
    expect(await driver.findElements(By.css(".qf-tool-options .qf-width-button"))).toHaveLength(3);

    await pointerGesture(driver, [{ x: 100, y: 60 }, { x: 180, y: 120 }, { x: 260, y: 180 }]);
    const ellipses = (await driver.executeScript(
      `return [...document.querySelectorAll('.qf-annotation-overlay ellipse')].map((e) =>
         ['cx', 'cy', 'rx', 'ry', 'fill', 'stroke'].map((name) => e.getAttribute(name)));`,
    )) as string[][];
    expect(ellipses).toEqual([["180", "120", "80", "60", "#3b82f6", "#3b82f6"]]);

    // The pointer leaves; the page then shows the blue disc on the grey photo.
    await driver.actions({ async: true }).move({ x: 5, y: 5, origin: Origin.VIEWPORT }).perform();
    const shown = await pixelsOnScreen(join(testOutput, "toolbar-filled-circle.png"));
    const blue = [0x3b, 0x82, 0xf6];
    for (const inside of [{ x: 180, y: 120 }, { x: 140, y: 100 }, { x: 220, y: 150 }]) expectColour(shown(await screenPoint(driver, inside)), blue);
    for (const outside of [{ x: 40, y: 40 }, { x: 320, y: 210 }]) expectColour(shown(await screenPoint(driver, outside)), GREY);

    // Reopened, the menu marks the chosen entry; leaving closes it again.
    await driver.actions({ async: true }).move({ origin: shapes }).perform();
    const checked = await waitFor(async () => (await driver.findElements(By.css("[role=menuitemradio][aria-checked=true]")))[0], "the menu");
    expect(await checked.getText()).toBe("Circle (filled)");
    await driver.actions({ async: true }).move({ x: 5, y: 5, origin: Origin.VIEWPORT }).perform();
    await until(async () => (await driver.findElements(By.css("[role=menu]"))).length === 0, "the menu to close");
  });

  it("is operable from the keyboard alone: Tab reaches it, arrows move, the shapes menu opens and chooses", async () => {
    const focused = () =>
      driver.executeScript("const a = document.activeElement; return [a?.getAttribute('aria-label') ?? a?.textContent, a?.matches(':focus-visible')]") as Promise<
        [string, boolean]
      >;
    const press = (...keys: string[]) => driver.actions().sendKeys(...keys).perform();
    await (await toolbarButton("Pen / Freehand (P)")).click();
    // Tab from the header's first button: past the header and the left rail into the toolbar,
    // whose one tab stop is the button used last.
    await driver.executeScript("document.querySelector('.qf-header button').focus()");
    const inToolbar = async () => (await driver.executeScript("return document.activeElement.closest('.qf-floating-toolbar') !== null")) === true;
    for (let tab = 0; tab < 10 && !(await inToolbar()); tab += 1) await press(Key.TAB);
    expect(await focused()).toEqual(["Pen / Freehand (P)", true]);
    await press(Key.HOME);
    expect(await focused()).toEqual(["Undo (Ctrl+Z)", true]);
    for (let step = 0; step < 12 && (await focused())[0] !== "Shapes (Rectangle / Circle)"; step += 1) await press(Key.ARROW_RIGHT);
    expect(await focused()).toEqual(["Shapes (Rectangle / Circle)", true]);
    // Letters are labels only.
    await press("r", "c", "v");
    expect(await driver.findElements(By.css("[role=menu]"))).toHaveLength(0);
    expect(await (await toolbarButton("Pen / Freehand (P)")).getAttribute("aria-pressed")).toBe("true");

    // ArrowDown opens the menu without picking a shape; Up from the first entry wraps to the last.
    await press(Key.ARROW_DOWN);
    expect(await focused()).toEqual(["Rectangle (outline)", true]);
    await press(Key.ARROW_UP);
    expect(await focused()).toEqual(["Circle (filled)", true]);
    await press(Key.ENTER);
    const shapes = await toolbarButton("Shapes (Rectangle / Circle)");
    expect(await attributes(shapes, ["aria-pressed", "aria-expanded"])).toEqual(["true", "false"]);
    expect(await (await shapes.findElement(By.css("[data-shape-variant]"))).getAttribute("data-shape-variant")).toBe("circle-filled");
    expect((await focused())[0]).toBe("Shapes (Rectangle / Circle)");

    // Enter on the button opens the menu on the current entry; Escape closes it again.
    await press(Key.ENTER);
    expect((await focused())[0]).toBe("Circle (filled)");
    await press(Key.ESCAPE);
    expect(await driver.findElements(By.css("[role=menu]"))).toHaveLength(0);
    expect((await focused())[0]).toBe("Shapes (Rectangle / Circle)");
    // The toolbar is one tab stop: Tab goes on to the options bar.
    await press(Key.TAB);
    expect(await driver.executeScript("return document.activeElement.closest('.qf-tool-options') !== null")).toBe(true);
  });
});
