import { By } from "selenium-webdriver";
import { onTestFailed } from "vitest";
import { launchApp, waitFor, type AppUnderTest } from "./support/app";
import { paintRoot, startCaptureDesktop } from "./support/capture-desktop";
import type { Desktop } from "./support/desktop";
import { awaitPageGone, awaitStandbyOverlay, enterOverlayPage, overlayFrozenDesktop } from "./support/overlayPages";
import { canvasImagePixels } from "./support/editorPage";
import { waitForPageReadiness } from "./support/pageReadiness";
import { photoPixel } from "./support/photoDesktop";
import { rgbaImage } from "./support/rgbaImage";
import { scaled } from "./support/timeScale";

// Captures too large to travel as text reach the editor as blobs the page holds. A 4K desktop
// painted with a photo-like picture (its PNG is well over the size the core serves by URL) is
// captured twice through the whole capture path; undo brings the first capture back, still
// showing its pixels; once the document is reset, no undo step can show either capture and the
// page has let both go: their object URLs no longer resolve.

const WIDTH = 3840;
const HEIGHT = 2160;
const POINTS: [number, number][] = [[0, 0], [WIDTH - 1, HEIGHT - 1], [1917, 1093], [3001, 211], [443, 1999]];

let desktop: Desktop;
let app: AppUnderTest | undefined;

beforeAll(async () => {
  desktop = await startCaptureDesktop(WIDTH, HEIGHT);
  const pixels = new Uint8Array(WIDTH * HEIGHT * 4);
  for (let y = 0; y < HEIGHT; y++) for (let x = 0; x < WIDTH; x++) pixels.set(photoPixel(x, y), (y * WIDTH + x) * 4);
  await paintRoot(desktop, rgbaImage(WIDTH, HEIGHT, pixels));
}, scaled(300_000));

afterAll(async () => {
  await app?.stop();
  await desktop?.stop();
});

interface Shown {
  readonly src: string;
  readonly width: number;
}

async function shownImage(started: AppUnderTest, previous: string | null): Promise<Shown> {
  return waitFor(
    async () =>
      ((await started.driver.executeScript(
        `const image = document.querySelector("img.qf-canvas-image");
         return image && image.complete && image.naturalWidth > 0 && image.getAttribute("src") !== arguments[0]
           ? { src: image.getAttribute("src"), width: image.naturalWidth } : null;`,
        previous,
      )) as Shown | null) ?? undefined,
    "the editor to show the capture",
    120_000,
  );
}

/** One capture from the tray's request through "Full screen" to the editor showing it. */
async function captureOnce(started: AppUnderTest, main: string, previous: string | null): Promise<Shown> {
  const { driver } = started;
  expect(await started.invoke("plugin:event|emit", { event: "tray-capture", payload: null })).toEqual({ ok: true, value: null });
  const overlay = await enterOverlayPage(started, main, 120_000);
  await overlayFrozenDesktop(started, 120_000);
  await driver.findElement(By.css(".qf-overlay-bar .qf-button-primary")).click();
  await awaitPageGone(started, overlay, 120_000);
  await driver.switchTo().window(main);
  const shown = await shownImage(started, previous);
  await awaitStandbyOverlay(started, main, 120_000);
  return shown;
}

/** The byte size behind each URL as the page fetches it, or "gone" when it no longer resolves. */
async function resolveInPage(started: AppUnderTest, urls: string[]): Promise<(number | "gone")[]> {
  return (await started.driver.executeAsyncScript(
    `const [urls, done] = arguments;
     Promise.all(urls.map((url) => fetch(url).then((reply) => reply.blob()).then((blob) => blob.size, () => "gone"))).then(done);`,
    urls,
  )) as (number | "gone")[];
}


it("keeps a held capture while undo can show it and lets it go once nothing can", async () => {
  const started = await launchApp(desktop, { name: "held-captures" });
  app = started;
  onTestFailed(() => console.log(`app stderr:\n${started.stderr()}`));
  const { driver } = started;
  await waitForPageReadiness(driver, "ready");
  const main = await driver.getWindowHandle();
  await awaitStandbyOverlay(started, main, 120_000);

  const first = await captureOnce(started, main, null);
  const second = await captureOnce(started, main, first.src);
  for (const shown of [first, second]) expect([shown.src.startsWith("blob:"), shown.width]).toEqual([true, WIDTH]);
  const [firstBytes, secondBytes] = await resolveInPage(started, [first.src, second.src]);
  expect(firstBytes).toBeGreaterThan(6 * 1024 * 1024);
  expect(secondBytes).toBeGreaterThan(6 * 1024 * 1024);

  await driver.findElement(By.css('[aria-label="Undo (Ctrl+Z)"]')).click();
  expect((await shownImage(started, second.src)).src).toBe(first.src);
  expect(await canvasImagePixels(started.driver, POINTS)).toEqual(POINTS.map(([x, y]) => photoPixel(x, y)));
  expect(await resolveInPage(started, [first.src, second.src])).toEqual([firstBytes, secondBytes]);

  await driver.findElement(By.css('[aria-label="Reset document"]')).click();
  await waitFor(async () => ((await driver.executeScript(`return document.querySelector("img.qf-canvas-image") === null`)) ? true : undefined), "the empty editor");
  expect(await resolveInPage(started, [first.src, second.src])).toEqual(["gone", "gone"]);
}, scaled(900_000));
