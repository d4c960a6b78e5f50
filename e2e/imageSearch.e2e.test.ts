// Image search in the real app: More… → "Search with Google Lens…", the confirmation, the search
// rectangle dragged on the canvas with a real pointer, the region's upload to the image host and
// Google Lens opened on the uploaded link. The core's HTTP client sends catbox.moe's requests to a
// loopback peer that answers as the host does (QUILLFRAME_TEST_HTTP_PEERS); the desktop's default
// browser is a stand-in that records the address it is given.
import { join } from "node:path";
import { By, Origin } from "selenium-webdriver";
import { launchApp, makeUserDirs, waitFor, type AppUnderTest } from "./support/app";
import { screenPoint, type Point } from "./support/canvasDriver";
import { CATBOX_HOST, startCatboxPeer, uploadedFile, type CatboxPeer } from "./support/catboxPeer";
import { startDesktop, type Desktop } from "./support/desktop";
import { dropFiles, shownImageUrl, statusText, waitForAnnotationOverlay, waitForShownImage } from "./support/editorPage";
import { decodePng } from "./support/pngReader";
import { encodeRgbaPng } from "./support/pngWriter";
import { installStandInBrowser, type StandInBrowser } from "./support/standInBrowser";

const UPLOADED_LINK = "https://files.catbox.moe/lens7q.png";
const LENS_URL = `https://lens.google.com/uploadbyurl?url=${encodeURIComponent(UPLOADED_LINK)}`;

/** A 320 × 200 image of four flat quarters meeting at (160, 100). */
const QUARTERS = { width: 320, height: 200, split: { x: 160, y: 100 } };
const COLOURS = { topLeft: [200, 40, 40], topRight: [40, 160, 60], bottomLeft: [40, 70, 200], bottomRight: [230, 200, 30] } as const;

function quartersPng(): Buffer {
  const { width, height, split } = QUARTERS;
  const rgba = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) {
      const colour = y < split.y ? (x < split.x ? COLOURS.topLeft : COLOURS.topRight) : x < split.x ? COLOURS.bottomLeft : COLOURS.bottomRight;
      rgba.set([...colour, 255], (y * width + x) * 4);
    }
  }
  return encodeRgbaPng(width, height, rgba);
}

let desktop: Desktop;
let app: AppUnderTest;
let peer: CatboxPeer;
let browser: StandInBrowser;

beforeAll(async () => {
  desktop = await startDesktop();
  peer = await startCatboxPeer(UPLOADED_LINK);
  const dirs = makeUserDirs(desktop, "lens");
  browser = installStandInBrowser(dirs, join(desktop.root, "browser-opened"));
  app = await launchApp(desktop, { name: "lens", dirs, env: { QUILLFRAME_TEST_HTTP_PEERS: JSON.stringify({ [CATBOX_HOST]: peer.origin }) } });
  await waitFor(async () => ((await app.driver.executeScript("return document.querySelector('.qf-canvas-area') !== null")) ? true : undefined), "the editor canvas");
  const previous = await shownImageUrl(app.driver);
  await dropFiles(app.driver, [{ name: "quarters.png", type: "image/png", bytes: quartersPng() }]);
  await waitForShownImage(app.driver, previous);
  await waitForAnnotationOverlay(app.driver);
});

afterAll(async () => {
  await app?.stop();
  await peer?.close();
  await desktop?.stop();
});

async function waitForStatus(expected: string): Promise<void> {
  await waitFor(async () => ((await statusText(app.driver)) === expected ? true : undefined), `the status "${expected}"`, 30_000);
}

/** More… → "Search with Google Lens…", then the confirmation's Continue. */
async function startSearch(): Promise<void> {
  await app.driver.findElement(By.css('.qf-action-bar [aria-haspopup="menu"][aria-label="More actions"]')).click();
  const entry = await waitFor(async () => (await app.driver.findElements(By.xpath("//div[@role='menu']/button[normalize-space()='Search with Google Lens…']")))[0], "the menu entry");
  await entry.click();
  const dialog = await app.driver.findElement(By.css(".lensConfirmModal[role=dialog]"));
  expect(await dialog.getAttribute("aria-label")).toBe("Search with Google Lens?");
  expect(await dialog.getText()).toContain("The selected region (or full image) will be uploaded temporarily to Catbox, then opened in Google Lens.");
  await dialog.findElement(By.xpath(".//div[contains(@class,'lensConfirmActions')]/button[normalize-space()='Continue']")).click();
  expect(await app.driver.findElements(By.css(".lensConfirmModal"))).toEqual([]);
  await waitForStatus("Drag a rectangle around the product, then release");
}

/** Presses at `from`, moves to `to` and hands back the search rectangle drawn before the release. */
async function dragSearchRectangle(from: Point, to: Point): Promise<Record<string, string | null>> {
  const start = await screenPoint(app.driver, from);
  const end = await screenPoint(app.driver, to);
  await app.driver.actions({ async: true }).move({ x: start.x, y: start.y, origin: Origin.VIEWPORT }).press().move({ x: end.x, y: end.y, origin: Origin.VIEWPORT }).perform();
  const rect = await waitFor(async () => (await app.driver.findElements(By.css(".qf-lens-rect")))[0], "the search rectangle");
  const drawn: Record<string, string | null> = {};
  for (const name of ["x", "y", "width", "height"]) drawn[name] = await rect.getAttribute(name);
  await app.driver.actions({ async: true }).release().perform();
  return drawn;
}

/** The column (or row) along a line of the image where the colour first changes. */
function firstChange(count: number, colourAt: (index: number) => readonly number[]): number {
  const first = colourAt(0).join(",");
  for (let index = 1; index < count; index += 1) if (colourAt(index).join(",") !== first) return index;
  return -1;
}

describe("image search with Google Lens", () => {
  it("uploads the dragged region to the image host and opens Google Lens on the uploaded link", async () => {
    browser.forget();
    await startSearch();
    const drawn = await dragSearchRectangle({ x: 100, y: 60 }, { x: 240, y: 160 });
    // The rectangle follows the pointer in image pixels.
    expect(Number(drawn.x)).toBeCloseTo(100, 0);
    expect(Number(drawn.y)).toBeCloseTo(60, 0);
    expect(Number(drawn.width)).toBeCloseTo(140, 0);
    expect(Number(drawn.height)).toBeCloseTo(100, 0);
    await waitForStatus("Opened Google Lens");
    expect(browser.opened()).toBe(LENS_URL);

    expect(peer.received).toHaveLength(1);
    const [sent] = peer.received;
    expect(sent?.path).toBe("/user/api.php");
    const file = await uploadedFile(sent ?? { path: "", headers: {}, body: Buffer.alloc(0) });
    expect(file.type).toBe("image/png");
    const uploaded = decodePng(Buffer.from(await file.arrayBuffer()));
    // The region alone, unscaled: 140 × 100 with the quarters meeting at (60, 40), to a pixel.
    expect(Math.abs(uploaded.width - 140)).toBeLessThanOrEqual(1);
    expect(Math.abs(uploaded.height - 100)).toBeLessThanOrEqual(1);
    const colour = (x: number, y: number) => uploaded.pixel(x, y).slice(0, 3);
    expect(colour(5, 5)).toEqual([...COLOURS.topLeft]);
    expect(colour(uploaded.width - 5, 5)).toEqual([...COLOURS.topRight]);
    expect(colour(5, uploaded.height - 5)).toEqual([...COLOURS.bottomLeft]);
    expect(colour(uploaded.width - 5, uploaded.height - 5)).toEqual([...COLOURS.bottomRight]);
    expect(Math.abs(firstChange(uploaded.width, (x) => colour(x, 5)) - 60)).toBeLessThanOrEqual(1);
    expect(Math.abs(firstChange(uploaded.height, (y) => colour(5, y)) - 40)).toBeLessThanOrEqual(1);
    expect(await app.driver.findElements(By.css(".qf-lens-rect"))).toEqual([]);
  });

  it("a rectangle of 4 × 40 pixels cancels the search: nothing is uploaded and no browser opens", async () => {
    browser.forget();
    const uploadsBefore = peer.received.length;
    await startSearch();
    await dragSearchRectangle({ x: 20, y: 20 }, { x: 24, y: 60 });
    await waitForStatus("Google Lens search cancelled");
    expect(peer.received).toHaveLength(uploadsBefore);
    expect(browser.opened()).toBeNull();
  });
});
