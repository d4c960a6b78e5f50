import { By } from "selenium-webdriver";
import { onTestFailed } from "vitest";
import { launchApp, waitFor, type AppUnderTest } from "./support/app";
import { paintRoot, startCaptureDesktop } from "./support/capture-desktop";
import type { Desktop } from "./support/desktop";
import { awaitPageGone, awaitStandbyOverlay, enterOverlayPage, overlayFrozenDesktop } from "./support/overlayPages";
import { canvasImagePixels } from "./support/editorPage";
import { waitForPageReadiness } from "./support/pageReadiness";
import { PHOTO_HEIGHT, PHOTO_WIDTH, photo, photoPixel } from "./support/photoDesktop";
import { scaled } from "./support/timeScale";
import { screenArea, windowOrigin } from "./support/x11";
import { clipboardPng } from "./support/clipboard";
import { decodePng } from "./support/pngReader";
import { computeGeometry } from "../ui/editor/model/frameGeometry";
import { DEFAULT_FRAME_STYLE } from "../ui/editor/model/frameStyle";

// An 8K desktop (7680 × 4320) painted with a photo-like picture (its PNG is about 70 MB) is
// captured by the real app on a private X server through the whole capture path: the tray's
// capture request, the overlay showing the frozen desktop, "Full screen" taking all of it, and the main
// window's editor opening it within seconds. The editor's image is then read at sampled points,
// which must be the picture's, and the X screen where the main window shows it, scaled down to
// fit, must show the picture there.

const WIDTH = PHOTO_WIDTH;
const HEIGHT = PHOTO_HEIGHT;
const SERVED_CAPTURE = /^quillframe:\/\/app\/captures\/[^/]+\.png$/;

/** Corners, the centre and a spread of points in between. */
function samplePoints(): [number, number][] {
  const points: [number, number][] = [
    [0, 0], [WIDTH - 1, 0], [0, HEIGHT - 1], [WIDTH - 1, HEIGHT - 1], [WIDTH / 2, HEIGHT / 2],
  ];
  for (let i = 1; i < 40; i++) points.push([(i * 7919) % WIDTH, (i * 104729) % HEIGHT]);
  return points;
}

let desktop: Desktop;
let app: AppUnderTest | undefined;

beforeAll(async () => {
  desktop = await startCaptureDesktop(WIDTH, HEIGHT);
  await paintRoot(desktop, photo());
}, scaled(300_000));

afterAll(async () => {
  await app?.stop();
  await desktop?.stop();
});

it("captures an 8K photo-like desktop through the overlay into the editor with every sampled pixel in place", async () => {
  const started = await launchApp(desktop, { name: "capture-8k" });
  app = started;
  onTestFailed(() => console.log(`app stderr:\n${started.stderr()}`));
  const { driver } = started;
  await waitForPageReadiness(driver, "ready");
  const main = await driver.getWindowHandle();
  await awaitStandbyOverlay(started, main);
  // The main page keeps what the capture-finished event carried: the image reached it by reference.
  await driver.executeScript(`
    const deliver = window.__quillframeEvent;
    window.__e2eFinished = [];
    window.__quillframeEvent = (name, payload) => {
      if (name === "capture-finished") window.__e2eFinished.push(payload);
      deliver(name, payload);
    };`);

  expect(await started.invoke("plugin:event|emit", { event: "tray-capture", payload: null })).toEqual({ ok: true, value: null });
  // Grabbing, encoding and dimming 33 million pixels takes a few seconds on a busy machine.
  const overlay = await enterOverlayPage(started, main, 120_000);
  const frozen = await overlayFrozenDesktop(started, 120_000);
  expect([frozen.width, frozen.height]).toEqual([WIDTH, HEIGHT]);
  if (frozen.src !== null) expect(frozen.src).toMatch(SERVED_CAPTURE);

  const entered = Date.now();
  await driver.findElement(By.css(".qf-overlay-bar .qf-button-primary")).click();
  await awaitPageGone(started, overlay, 120_000);
  console.log(`8K capture: overlay closed ${Date.now() - entered} ms after Enter`);
  await driver.switchTo().window(main);

  const shown = await waitFor(
    async () => {
      const state = (await driver.executeScript(`
        const image = document.querySelector("img.qf-canvas-image");
        const status = document.querySelector(".qf-status-toast")?.textContent ?? null;
        return image && image.complete && image.naturalWidth > 0
          ? { src: image.getAttribute("src"), width: image.naturalWidth, height: image.naturalHeight }
          : status === "Failed to load image" ? { failed: status } : null;`)) as Record<string, unknown> | null;
      return state ?? undefined;
    },
    "the editor to show the capture",
    // Reading and decoding an image this large takes a while on a busy machine.
    300_000,
  );
  console.log(`8K capture: editor showed it ${Date.now() - entered} ms after Enter`);
  expect(shown.failed).toBeUndefined();
  expect({ width: shown.width, height: shown.height }).toEqual({ width: WIDTH, height: HEIGHT });
  expect(String(shown.src).startsWith("blob:")).toBe(true);
  const finished = (await driver.executeScript("return window.__e2eFinished")) as { dataUrl: string }[];
  expect(finished).toHaveLength(1);
  expect(finished[0]?.dataUrl).toMatch(SERVED_CAPTURE);

  const points = samplePoints();
  const read = await canvasImagePixels(driver, points);
  expect(read).toEqual(points.map(([x, y]) => photoPixel(x, y)));

  // What the screen shows: the image fitted into the main window, sampled on a grid over it.
  const shownOnScreen = await waitFor(async () => {
    const screen = await screenSamples(started);
    return screen !== undefined && screen.every((sample) => sample.inRange) ? screen : undefined;
  }, "the X screen to show the capture in the editor", 30_000).catch(async () => screenSamples(started));
  expect(shownOnScreen?.filter((sample) => !sample.inRange) ?? "no main window on screen").toEqual([]);

  // The capture is copied as the app does by default: framed in the default style, drawn and
  // encoded off the page's thread. Inside the rounded content box every sampled pixel is the
  // picture's own.
  // A read while the clipboard changes hands can bring back something other than a whole PNG:
  // the copy counts as there once the clipboard's image decodes.
  const copied = await waitFor(async () => {
    const png = await clipboardPng(desktop.display);
    try {
      return png.length > 0 ? decodePng(png) : undefined;
    } catch {
      return undefined;
    }
  }, "the framed capture on the clipboard", 300_000);
  const frame = computeGeometry(DEFAULT_FRAME_STYLE, WIDTH, HEIGHT);
  if (!frame.ok) throw new Error("the default frame has no geometry");
  const { outerWidth, outerHeight, contentX, contentY, contentWidth, contentHeight, borderRadiusPx: radius } = frame.data;
  expect([copied.width, copied.height]).toEqual([Math.round(outerWidth), Math.round(outerHeight)]);
  expect([contentX, contentY, contentWidth, contentHeight].every(Number.isInteger)).toBe(true);
  const nearEdge = (at: number, size: number) => at < radius || at >= size - radius;
  const framed = points.filter(([x, y]) => !(nearEdge(x, WIDTH) && nearEdge(y, HEIGHT)));
  expect(framed.length).toBeGreaterThan(35);
  expect(framed.map(([x, y]) => copied.pixel(contentX + x, contentY + y))).toEqual(framed.map(([x, y]) => photoPixel(x, y)));
}, scaled(900_000));

interface ScreenSample {
  readonly at: [number, number];
  readonly image: [number, number];
  readonly colour: number[];
  readonly inRange: boolean;
}

/**
 * The screen's colour on a 7 × 5 grid over the editor's screenshot element, each checked against
 * the picture around the image point it shows: shown smaller, a screen pixel blends a few image
 * pixels, so each channel must lie within what the picture holds within two image pixels of
 * that pixel's footprint.
 */
async function screenSamples(app: AppUnderTest): Promise<ScreenSample[] | undefined> {
  const origin = await windowOrigin(desktop.display, "Quillframe");
  if (origin === undefined) return undefined;
  const box = (await app.driver.executeScript(
    `const box = document.querySelector("img.qf-canvas-image").getBoundingClientRect();
     return { left: box.left, top: box.top, width: box.width, height: box.height };`,
  )) as { left: number; top: number; width: number; height: number };
  const area = { x: origin.x + Math.ceil(box.left), y: origin.y + Math.ceil(box.top), width: Math.floor(box.width) - 1, height: Math.floor(box.height) - 1 };
  const rgb = await screenArea(desktop.display, area);
  const perPixel = WIDTH / box.width;
  const reach = Math.ceil(perPixel / 2) + 2;
  const samples: ScreenSample[] = [];
  for (let row = 1; row <= 5; row++) {
    for (let column = 1; column <= 7; column++) {
      const sx = Math.floor((area.width * column) / 8);
      const sy = Math.floor((area.height * row) / 6);
      const ix = Math.round((area.x - origin.x + sx + 0.5 - box.left) * perPixel);
      const iy = Math.round((area.y - origin.y + sy + 0.5 - box.top) * (HEIGHT / box.height));
      const low = [255, 255, 255];
      const high = [0, 0, 0];
      for (let y = Math.max(0, iy - reach); y <= Math.min(HEIGHT - 1, iy + reach); y++) {
        for (let x = Math.max(0, ix - reach); x <= Math.min(WIDTH - 1, ix + reach); x++) {
          const pixel = photoPixel(x, y);
          for (let c = 0; c < 3; c++) {
            low[c] = Math.min(low[c] ?? 255, pixel[c] ?? 0);
            high[c] = Math.max(high[c] ?? 0, pixel[c] ?? 0);
          }
        }
      }
      const at = (sy * area.width + sx) * 3;
      const colour = [rgb[at] ?? -1, rgb[at + 1] ?? -1, rgb[at + 2] ?? -1];
      const inRange = colour.every((value, c) => value >= (low[c] ?? 0) - 1 && value <= (high[c] ?? 255) + 1);
      samples.push({ at: [area.x + sx, area.y + sy], image: [ix, iy], colour, inRange });
    }
  }
  return samples;
}
