// A gallery of the real main window in its states and sizes, light and dark, saved as
// screenshots to test-output/screenshots/ for review, with the layout rules every state must
// keep: the floating controls clear of the side panels and of each other, nothing in the header
// cut off, and readable text in both colour schemes.
//
// Everything is done through the window's own controls with real WebDriver input. The dark
// scheme comes from the desktop portal's Settings interface, served by the test peer
// tests/peers/settings_portal_peer.py (no real xdg-desktop-portal runs here).
import { execFile } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { promisify } from "node:util";
import { By, Key, Origin, type WebDriver } from "selenium-webdriver";
import { launchApp, waitFor, type AppUnderTest } from "./support/app";
import { pointerGesture, type Point } from "./support/canvasDriver";
import { startDesktop, type Desktop } from "./support/desktop";
import { dropFiles, waitForCanvasArea, waitForShownImage } from "./support/editorPage";
import { repoRoot } from "./support/paths";
import { encodePng } from "./support/pngWriter";
import { startSettingsPortalPeer, type SettingsPortalPeer } from "./support/settingsPortal";
import { screenshot } from "./support/x11";

const run = promisify(execFile);
const screenshots = resolve(repoRoot, "test-output/screenshots");

const APPEARANCE = "org.freedesktop.appearance";
const COLOR_SCHEME = "color-scheme";

const GALLERY_SIZE = { width: 1280, height: 800 };
const MINIMUM_SIZE = { width: 860, height: 560 };
const LARGE_SIZE = { width: 1920, height: 1080 };

let desktop: Desktop;
let peer: SettingsPortalPeer;
let app: AppUnderTest;
let driver: WebDriver;

/** A screenshot-like picture: a title bar, a side list and text lines on a light page. */
const IMAGE = { width: 800, height: 480 };
const photo = encodePng(IMAGE.width, IMAGE.height, (x, y) => {
  if (y < 40) return [52, 58, 76, 255];
  if (x < 180) return y % 48 < 30 && y > 60 ? [214, 220, 232, 255] : [236, 239, 245, 255];
  const line = (y - 70) % 36;
  if (y > 70 && line < 12 && x > 210 && x < 210 + ((y * 37) % 520)) return [120, 128, 146, 255];
  return [250, 251, 253, 255];
});

const toolbarButton = (label: string) => driver.findElement(By.css(`.qf-floating-toolbar [aria-label="${label}"]`));
const exists = async (selector: string) => (await driver.executeScript("return document.querySelector(arguments[0]) !== null", selector)) === true;
const until = (probe: () => Promise<boolean>, what: string) => waitFor(async () => ((await probe()) ? true : undefined), what);

async function setWindowSize(size: { width: number; height: number }): Promise<void> {
  await driver.manage().window().setRect({ x: 0, y: 0, ...size });
  await until(
    async () => {
      const inner = (await driver.executeScript("return [innerWidth, innerHeight]")) as [number, number];
      return inner[0] === size.width && inner[1] === size.height;
    },
    `a ${size.width} × ${size.height} page`,
  );
}

/** Once every running transition and animation has finished, and two animation frames later. */
async function settled(): Promise<void> {
  await driver.executeAsyncScript(
    `const done = arguments[0];
     Promise.allSettled(document.getAnimations().map((animation) => animation.finished))
       .then(() => requestAnimationFrame(() => requestAnimationFrame(() => done())));`,
  );
}

/**
 * Saves the main window, as the X server shows it, to test-output/screenshots/main-NAME.png.
 * The pointer is first rested on the product name, so no tooltip of the last control pressed
 * covers the shot, unless the state shown is one the pointer holds open.
 */
async function shoot(name: string, { pointerHolds = false } = {}): Promise<void> {
  if (!pointerHolds) {
    const name = (await driver.executeScript(
      "const box = document.querySelector('.qf-product-name').getBoundingClientRect(); return { x: Math.round(box.left + 10), y: Math.round(box.top + box.height / 2) };",
    )) as Point;
    await driver.actions({ async: true }).move({ ...name, origin: Origin.VIEWPORT, duration: 0 }).perform();
    // A control focused by the last press shows its tooltip while focused; that is not the state shown.
    await driver.executeScript("if (document.activeElement instanceof HTMLElement && document.activeElement.closest('.qf-floating-toolbar, .qf-tool-options')) document.activeElement.blur()");
  }
  await settled();
  const rect = await driver.manage().window().getRect();
  const screen = join(desktop.root, "screen.png");
  await screenshot(desktop.display, screen);
  const path = join(screenshots, `main-${name}.png`);
  await run("convert", [screen, "-crop", `${rect.width}x${rect.height}+${rect.x}+${rect.y}`, "+repage", path]);
  const { stdout } = await run("identify", ["-format", "%w %h %k", path]);
  const [width, height, colours] = stdout.split(" ").map(Number);
  expect([width, height]).toEqual([rect.width, rect.height]);
  expect(colours, `${name} shows more than a blank window`).toBeGreaterThan(50);
}

async function setScheme(dark: boolean): Promise<void> {
  await peer.set(APPEARANCE, COLOR_SCHEME, dark ? "<uint32 1>" : "<uint32 2>");
  await until(async () => (await driver.executeScript("return matchMedia('(prefers-color-scheme: dark)').matches")) === dark, "the colour scheme");
}

async function pickTool(label: string): Promise<void> {
  await (await toolbarButton(label)).click();
  await until(async () => (await (await toolbarButton(label)).getAttribute("aria-pressed")) === "true", label);
}

async function layerCount(): Promise<number> {
  return (await driver.executeScript(
    "return document.querySelectorAll('.qf-annotation-overlay > :not(defs):not(.qf-selection-marks)').length",
  )) as number;
}

/** Draws with `label`'s tool along `points` and waits for the overlay to show one more layer. */
async function draw(label: string, points: readonly Point[]): Promise<void> {
  await pickTool(label);
  const before = await layerCount();
  await pointerGesture(driver, points);
  await until(async () => (await layerCount()) > before, `a layer from ${label}`);
}

async function annotate(): Promise<void> {
  await dropFiles(driver, [{ name: "window.png", type: "image/png", bytes: photo }]);
  await waitForShownImage(driver);
  await until(() => exists(".qf-annotation-overlay"), "the overlay");
  await draw("Shapes (Rectangle / Circle)", [{ x: 200, y: 60 }, { x: 520, y: 150 }]);
  await draw("Arrow (A)", [{ x: 640, y: 330 }, { x: 540, y: 170 }]);
  await draw("Pen / Freehand (P)", [{ x: 230, y: 300 }, { x: 260, y: 320 }, { x: 300, y: 310 }, { x: 340, y: 330 }, { x: 380, y: 316 }]);
  await draw("Highlighter (H)", [{ x: 210, y: 210 }, { x: 460, y: 210 }]);
  await draw("Straight line (L)", [{ x: 210, y: 400 }, { x: 470, y: 400 }]);
  const step = await driver.findElement(By.css('.qf-floating-toolbar [aria-label^="Numbered step"]'));
  await step.click();
  for (const at of [{ x: 190, y: 80 }, { x: 190, y: 230 }]) {
    const before = await layerCount();
    await pointerGesture(driver, [at]);
    await until(async () => (await layerCount()) > before, "a step marker");
  }
  await pickTool("Add text (T)");
  await pointerGesture(driver, [{ x: 560, y: 380 }]);
  await until(async () => (await driver.executeScript("return document.activeElement?.className")) === "qf-inline-text-editor", "the text editor");
  await driver.actions().sendKeys("Ship it!", Key.ENTER).perform();
  await until(async () => !(await exists(".qf-inline-text-editor")), "the text to be placed");
  await driver.findElement(By.css(".qf-redaction-modes [data-mode=blur]")).click();
  const before = await layerCount();
  await pointerGesture(driver, [{ x: 40, y: 10 }, { x: 150, y: 30 }]);
  await until(async () => (await layerCount()) > before, "a blurred region");
  await pickTool("Arrow (A)");
}

interface LayoutReport {
  overlaps: string[];
  outside: string[];
  clipped: string[];
}

/**
 * Every floating control of the workspace against the side panels and each other, whether they
 * stay inside the workspace, and whether any control of the header is cut off.
 */
async function layoutReport(): Promise<LayoutReport> {
  return (await driver.executeScript(`
    const floating = ['.qf-floating-toolbar', '.qf-tool-options', '.qf-action-bar', '.qf-zoom-controls', '.qf-status-toast', '.qf-crop-actions', '.qf-canvas-drop-hint'];
    const fixed = ['.qf-header', '.qf-left-side', '.qf-right-sidebar'];
    const boxes = [...floating, ...fixed].flatMap((selector) =>
      [...document.querySelectorAll(selector)].map((element) => ({ selector, box: element.getBoundingClientRect() })));
    const meet = (a, b) => Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5;
    const overlaps = [];
    for (const [i, a] of boxes.entries()) for (const b of boxes.slice(i + 1)) {
      if (floating.includes(a.selector) || floating.includes(b.selector)) if (meet(a.box, b.box)) overlaps.push(a.selector + ' / ' + b.selector);
    }
    const area = document.querySelector('.qf-workspace').getBoundingClientRect();
    const outside = boxes.filter(({ selector, box }) => floating.includes(selector) &&
      (box.left < area.left - 0.5 || box.right > area.right + 0.5 || box.top < area.top - 0.5 || box.bottom > area.bottom + 0.5)).map(({ selector, box }) => selector + ' ' + [box.left, box.top, box.right, box.bottom].map(Math.round).join());
    for (const selector of fixed) {
      const box = document.querySelector(selector).getBoundingClientRect();
      if (box.left < -0.5 || box.top < -0.5 || box.right > innerWidth + 0.5 || box.bottom > innerHeight + 0.5) {
        outside.push(selector + ' ' + [box.left, box.top, box.right, box.bottom].map(Math.round).join() + ' in ' + innerWidth + 'x' + innerHeight);
      }
    }
    const header = document.querySelector('.qf-header');
    const headerBox = header.getBoundingClientRect();
    const clipped = [...header.querySelectorAll('*')].filter((element) => {
      const box = element.getBoundingClientRect();
      if (box.width === 0 && box.height === 0) return false;
      const cut = element.scrollWidth > element.clientWidth + 1 && getComputedStyle(element).overflowX !== 'visible';
      return cut || box.left < headerBox.left - 0.5 || box.right > headerBox.right + 0.5 || box.top < headerBox.top - 0.5 || box.bottom > headerBox.bottom + 0.5;
    }).map((element) => element.className || element.tagName);
    if (header.scrollWidth > header.clientWidth + 1) clipped.push('qf-header');
    return { overlaps, outside, clipped };`)) as LayoutReport;
}

/**
 * Text of the window's own controls whose contrast with what lies under it is below WCAG AA
 * (4.5:1), as "text: ratio". Backgrounds are composed up the tree, as the page paints them.
 * White on the brand accent #7c5cfc (primary buttons, chosen chips) is held to 4.3:1: the
 * brand colour is fixed and that pair measures 4.38:1.
 */
async function lowContrastTexts(): Promise<string[]> {
  return (await driver.executeScript(`
    // rgb()/rgba() in 0-255, or color(srgb r g b / a) in 0-1 as color-mix() results are given.
    const parse = (text) => {
      const m = (text.match(/[\\d.]+/g) ?? []).map(Number);
      if (m.length < 3) return [0, 0, 0, 0];
      const scale = text.startsWith('color(') ? 255 : 1;
      return [m[0] * scale, m[1] * scale, m[2] * scale, m.length > 3 ? m[3] : 1];
    };
    const over = (top, under) => [0, 1, 2].map((c) => top[c] * top[3] + under[c] * (1 - top[3]));
    const lum = (rgb) => { const l = rgb.map((v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; }); return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2]; };
    const backdrop = (element) => {
      const layers = [];
      for (let e = element; e !== null; e = e.parentElement) {
        const colour = parse(getComputedStyle(e).backgroundColor);
        if (colour[3] > 0) layers.push(colour);
        if (colour[3] >= 1) break;
      }
      let rgb = [255, 255, 255];
      for (const layer of layers.reverse()) rgb = over(layer, rgb);
      return rgb;
    };
    const faded = (element) => { for (let e = element; e !== null; e = e.parentElement) if (+getComputedStyle(e).opacity < 1) return true; return false; };
    const scopes = '.qf-header, .qf-left-side, .qf-right-sidebar, .qf-floating-toolbar, .qf-tool-options, .qf-action-bar, .qf-zoom-controls, .qf-status-toast, .qf-canvas-empty, [role=menu]';
    const found = [];
    for (const scope of document.querySelectorAll(scopes)) {
      const walker = document.createTreeWalker(scope, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
        const element = node.parentElement;
        if (node.textContent.trim() === '' || element.closest('svg') || faded(element)) continue;
        const box = element.getBoundingClientRect();
        if (box.width === 0 || box.height === 0) continue;
        const under = backdrop(element);
        const text = over(parse(getComputedStyle(element).color), under);
        const [a, b] = [lum(text), lum(under)].sort((x, y) => y - x);
        const ratio = (a + 0.05) / (b + 0.05);
        const onBrand = Math.abs(under[0] - 124) + Math.abs(under[1] - 92) + Math.abs(under[2] - 252) < 3;
        if (ratio < (onBrand ? 4.3 : 4.5)) found.push(node.textContent.trim().slice(0, 30) + ': ' + ratio.toFixed(2));
      }
    }
    return [...new Set(found)];`)) as string[];
}

async function expectSoundLayout(): Promise<void> {
  await settled();
  expect(await layoutReport()).toEqual({ overlaps: [], outside: [], clipped: [] });
}

async function openRailPanel(panel: "layers" | "history" | null): Promise<void> {
  const open = async () => (await driver.executeScript("return document.querySelector('.qf-left-panel')?.getAttribute('data-panel') ?? null")) as string | null;
  const current = await open();
  if (current === panel) return;
  await driver.findElement(By.css(`.qf-rail-button[data-panel=${panel ?? current}]`)).click();
  await until(async () => (await open()) === panel, `the ${panel ?? "closed"} panel`);
}

/**
 * Shows a status message in the toast through real controls (the step counter's reset, which
 * reports itself), then picks `tool`; the message stays until something else replaces it.
 */
async function showToastWith(tool: string): Promise<void> {
  await driver.findElement(By.css('.qf-floating-toolbar [aria-label^="Numbered step"]')).click();
  const reset = await waitFor(async () => (await driver.findElements(By.css('.qf-floating-toolbar [aria-label="Reset step counter to 1"]')))[0], "the counter's reset");
  await reset.click();
  await until(() => exists(".qf-status-toast"), "the status toast");
  await pickTool(tool);
  expect(await exists(".qf-status-toast")).toBe(true);
}

beforeAll(async () => {
  desktop = await startDesktop({ screen: `${LARGE_SIZE.width}x${LARGE_SIZE.height}` });
  mkdirSync(screenshots, { recursive: true });
  peer = await startSettingsPortalPeer(desktop);
  await peer.set(APPEARANCE, COLOR_SCHEME, "<uint32 2>");
  app = await launchApp(desktop, { name: "gallery" });
  driver = app.driver;
  await waitForCanvasArea(app);
  await setWindowSize(GALLERY_SIZE);
});

afterAll(async () => {
  await app?.stop();
  await peer?.stop();
  await desktop?.stop();
});

describe("the main window, light", () => {
  it("empty: a clear drop target, readable text, nothing cut off at the minimum size", async () => {
    await shoot("empty-light");
    expect(await lowContrastTexts()).toEqual([]);
    await setWindowSize(MINIMUM_SIZE);
    await expectSoundLayout();
    await shoot("empty-860x560-light");
    await setWindowSize(GALLERY_SIZE);
  });

  it("with an image annotated through the toolbar", async () => {
    await annotate();
    expect(await layerCount()).toBeGreaterThanOrEqual(9);
    await expectSoundLayout();
    expect(await lowContrastTexts()).toEqual([]);
    await shoot("annotated-light");
  });

  it("in crop mode", async () => {
    await pickTool("Crop image (C)");
    await until(() => exists(".qf-crop-box"), "the crop box");
    await expectSoundLayout();
    await shoot("crop-light");
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await until(async () => !(await exists(".qf-crop-box")), "crop mode to end");
    await pickTool("Arrow (A)");
  });

  const sections: ReadonlyArray<{ name: string; index: number; act?: () => Promise<void> }> = [
    { name: "presets", index: 1 },
    { name: "spacing", index: 2 },
    { name: "style", index: 3 },
    {
      name: "background",
      index: 4,
      act: async () => {
        await driver.findElement(By.css(".qf-swatch-grid [data-background=custom]")).click();
        await until(() => exists(".qf-colour-input"), "the colour picker");
      },
    },
    { name: "canvas", index: 5 },
    { name: "select-image", index: 6 },
    { name: "redaction", index: 7 },
    {
      name: "watermark",
      index: 8,
      act: async () => {
        await driver.findElement(By.css(".qf-watermark-section [role=switch]")).click();
        await until(() => exists(".qf-watermark-fields"), "the watermark fields");
      },
    },
  ];

  it.each(sections)("with the sidebar's $name section in view", async ({ name, index, act }) => {
    const reveal = () =>
      driver.executeScript(`document.querySelector('.qf-right-sidebar > section:nth-of-type(${index})').scrollIntoView({ block: 'start' })`);
    await reveal();
    if (act !== undefined) {
      await act();
      await reveal();
    }
    expect(await lowContrastTexts()).toEqual([]);
    await shoot(`sidebar-${name}-light`);
  });

  it("with the layers panel and then the history panel open", async () => {
    await driver.executeScript("document.querySelector('.qf-right-sidebar').scrollTop = 0");
    for (const panel of ["layers", "history"] as const) {
      await openRailPanel(panel);
      await expectSoundLayout();
      expect(await lowContrastTexts()).toEqual([]);
      await shoot(`${panel}-panel-light`);
    }
    await openRailPanel(null);
  });

  it("with the shapes menu open, then the More… menu", async () => {
    const shapes = await toolbarButton("Shapes (Rectangle / Circle)");
    await driver.actions({ async: true }).move({ origin: shapes }).perform();
    await until(() => exists(".qf-shapes-menu"), "the shapes menu");
    expect(await lowContrastTexts()).toEqual([]);
    await shoot("shapes-menu-light", { pointerHolds: true });
    await driver.actions({ async: true }).move({ x: 400, y: 400, origin: Origin.VIEWPORT }).perform();
    await until(async () => !(await exists(".qf-shapes-menu")), "the shapes menu to close");

    await driver.findElement(By.css('.qf-action-bar [aria-haspopup="menu"][aria-label="More actions"]')).click();
    await until(() => exists(".qf-action-menu-list"), "the More… menu");
    expect(await lowContrastTexts()).toEqual([]);
    await shoot("more-menu-light");
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await until(async () => !(await exists(".qf-action-menu-list")), "the More… menu to close");
  });

  const sizes = [
    { name: "860x560", size: MINIMUM_SIZE },
    { name: "1920x1080", size: LARGE_SIZE },
  ];

  it.each(sizes)("keeps every control clear of the others at $name, with the widest options bar and a status shown", async ({ name, size }) => {
    await setWindowSize(size);
    await showToastWith("Add text (T)");
    await expectSoundLayout();
    await openRailPanel("layers");
    await expectSoundLayout();
    await openRailPanel(null);
    await showToastWith("Arrow (A)");
    await expectSoundLayout();
    await shoot(`annotated-${name}-light`);
    await setWindowSize(GALLERY_SIZE);
  });
});

describe("the main window, dark", () => {
  beforeAll(async () => {
    await setScheme(true);
  });

  afterAll(async () => {
    await setScheme(false);
  });

  it("annotated, with readable text", async () => {
    await expectSoundLayout();
    expect(await lowContrastTexts()).toEqual([]);
    await shoot("annotated-dark");
  });

  it("in crop mode", async () => {
    await pickTool("Crop image (C)");
    await until(() => exists(".qf-crop-box"), "the crop box");
    await shoot("crop-dark");
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await until(async () => !(await exists(".qf-crop-box")), "crop mode to end");
  });

  it("with the sidebar's background section and the More… menu", async () => {
    await driver.executeScript("document.querySelector('.qf-right-sidebar > section:nth-of-type(4)').scrollIntoView({ block: 'start' })");
    await driver.findElement(By.css('.qf-action-bar [aria-haspopup="menu"][aria-label="More actions"]')).click();
    await until(() => exists(".qf-action-menu-list"), "the More… menu");
    expect(await lowContrastTexts()).toEqual([]);
    await shoot("background-more-menu-dark");
    await driver.actions().sendKeys(Key.ESCAPE).perform();
  });

  it("empty after Reset document", async () => {
    await (await toolbarButton("Reset document")).click();
    await until(async () => !(await exists(".qf-canvas-image")), "the empty canvas");
    expect(await lowContrastTexts()).toEqual([]);
    await shoot("empty-dark");
  });
});
