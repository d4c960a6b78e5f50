import { By } from "selenium-webdriver";
import { onTestFailed } from "vitest";
import { launchApp, waitFor, type AppUnderTest } from "./support/app";
import { paintRoot, startCaptureDesktop } from "./support/capture-desktop";
import type { Desktop } from "./support/desktop";
import { awaitPageGone, awaitStandbyOverlay, enterOverlayPage } from "./support/overlayPages";
import { waitForPageReadiness } from "./support/pageReadiness";
import { rgbaImage } from "./support/rgbaImage";
import { scaled } from "./support/timeScale";

// An 8K desktop (7680 × 4320) painted with a photo-like picture — smooth gradients under fine
// noise, so its PNG is as large as a photograph's (about 70 MB, over 90 MB as Base64) — is
// captured by the real app on a private X server through the whole capture path: the tray's
// capture request, the overlay showing the frozen desktop, "Full screen" taking all of it, and the main
// window's editor opening it. The editor's image is then read at sampled points, which must be
// the picture's.

const WIDTH = 7680;
const HEIGHT = 4320;
const SERVED_CAPTURE = /^quillframe:\/\/app\/captures\/[^/]+\.png$/;

function noise(x: number, y: number): number {
  let h = Math.imul(x, 0x9e3779b1) ^ Math.imul(y, 0x85ebca77);
  h = Math.imul(h ^ (h >>> 15), 0x2c1b3c6d);
  return (h ^ (h >>> 12)) >>> 0;
}

function photoPixel(x: number, y: number): [number, number, number, number] {
  const n = noise(x, y);
  return [
    Math.floor((x * 255) / WIDTH) ^ (n & 31),
    Math.floor((y * 255) / HEIGHT) ^ ((n >>> 5) & 31),
    Math.floor(((x + y) * 255) / (WIDTH + HEIGHT)) ^ ((n >>> 10) & 31),
    255,
  ];
}

function photo() {
  const pixels = new Uint8Array(WIDTH * HEIGHT * 4);
  for (let y = 0; y < HEIGHT; y++) {
    for (let x = 0; x < WIDTH; x++) pixels.set(photoPixel(x, y), (y * WIDTH + x) * 4);
  }
  return rgbaImage(WIDTH, HEIGHT, pixels);
}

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
  const frozen = await waitFor(
    async () =>
      ((await driver.executeScript(
        `const image = document.querySelector(".qf-overlay-image");
         if (image instanceof HTMLCanvasElement) return { width: image.width, height: image.height, src: null };
         return image && image.complete && image.naturalWidth > 0
           ? { width: image.naturalWidth, height: image.naturalHeight, src: image.getAttribute("src") } : null;`,
      )) as { width: number; height: number; src: string | null } | null) ?? undefined,
    "the frozen 8K desktop in the overlay",
    120_000,
  );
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
    // The editor is slow to show an image this large: the copy and the history save after the
    // load hold the page for tens of seconds on a busy machine.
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
  const read = (await driver.executeScript(
    `const image = document.querySelector("img.qf-canvas-image");
     const canvas = document.createElement("canvas");
     canvas.width = 1;
     canvas.height = 1;
     const context = canvas.getContext("2d", { willReadFrequently: true });
     return arguments[0].map(([x, y]) => {
       context.clearRect(0, 0, 1, 1);
       context.drawImage(image, x, y, 1, 1, 0, 0, 1, 1);
       return Array.from(context.getImageData(0, 0, 1, 1).data);
     });`,
    points,
  )) as number[][];
  expect(read).toEqual(points.map(([x, y]) => photoPixel(x, y)));
}, scaled(900_000));
