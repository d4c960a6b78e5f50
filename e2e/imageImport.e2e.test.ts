// Opening images in the real main view: files dropped on the canvas area go through the image
// import and the store the app itself uses; results are read from what the page shows.
import { execFile } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { launchApp, waitFor, type AppUnderTest } from "./support/app";
import { startDesktop, type Desktop } from "./support/desktop";
import { dropFiles, shownImageUrl, statusText, waitForCanvasArea, waitForShownImage, type DroppedFile } from "./support/editorPage";
import { dataUrlBytes, decodePng } from "./support/pngReader";
import { encodePng } from "./support/pngWriter";
import { testOutput } from "./support/paths";
import { screenshot, visibleWindows } from "./support/x11";
import { quietPeriod } from "./support/timeScale";

const run = promisify(execFile);
const xdotool = (...args: string[]) => run("xdotool", args, { env: { ...process.env, DISPLAY: desktop.display } });
let desktop: Desktop;
let app: AppUnderTest;

// 16 × 8, every pixel rgb(10, 200, 30), lossless WebP; and 16 × 8 rgb(200, 40, 40) as JPEG.
const WEBP = Buffer.from("UklGRh4AAABXRUJQVlA4TBEAAAAvD8ABAAdQ5CrUo/+BiOh/AAA=", "base64");
const JPEG = Buffer.from(
  "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAMCAgMCAgMDAwMEAwMEBQgFBQQEBQoHBwYIDAoMDAsKCwsNDhIQDQ4RDgsLEBYQERMUFRUVDA8XGBYUGBIUFRT/2wBDAQMEBAUEBQkFBQkUDQsNFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBT/wAARCAAIABADAREAAhEBAxEB/8QAFQABAQAAAAAAAAAAAAAAAAAAAAf/xAAUEAEAAAAAAAAAAAAAAAAAAAAA/8QAFgEBAQEAAAAAAAAAAAAAAAAAAAcI/8QAFBEBAAAAAAAAAAAAAAAAAAAAAP/aAAwDAQACEQMRAD8AiibtqgP/2Q==",
  "base64",
);

function solidPng(red: number, green: number, blue: number, extra: { type: string; data: Buffer }[] = []): Buffer {
  return encodePng(40, 30, () => [red, green, blue, 255], extra);
}

const png = (name: string, bytes: Buffer, type = "image/png"): DroppedFile => ({ name, type, bytes });

async function dropAndWait(files: DroppedFile[]): Promise<string> {
  const previous = await shownImageUrl(app.driver);
  await dropFiles(app.driver, files);
  return waitForShownImage(app.driver, previous);
}

/** Drops a file that must be refused: the status says why, and the shown image stays. */
async function dropRefused(file: DroppedFile, message: string): Promise<void> {
  const previous = await shownImageUrl(app.driver);
  expect(await statusText(app.driver)).not.toBe(message);
  await dropFiles(app.driver, [file]);
  await waitFor(async () => ((await statusText(app.driver)) === message ? true : undefined), `the status "${message}"`);
  expect(await shownImageUrl(app.driver)).toBe(previous);
}

beforeAll(async () => {
  desktop = await startDesktop();
  mkdirSync(testOutput, { recursive: true });
  app = await launchApp(desktop, { name: "image-import" });
  await waitForCanvasArea(app);
});

afterAll(async () => {
  await app?.stop();
  await desktop?.stop();
});

describe("dropping images on the canvas", () => {
  it("shows the empty panel until an image arrives", async () => {
    const text = (await app.driver.executeScript("return document.querySelector('.qf-canvas-empty')?.textContent")) as string;
    expect(text).toContain("No screenshot yet");
    expect(text).toContain("Capture, select, or drop an image to start");
    expect(text).toContain("Drop an image here or select one.");
  });

  it("opens a PNG byte for byte, ancillary chunks and all", async () => {
    const bytes = solidPng(20, 30, 40, [{ type: "tEXt", data: Buffer.from("Comment\0kept as it was") }]);
    const shown = await dropAndWait([png("shot.png", bytes)]);
    expect(dataUrlBytes(shown).equals(bytes)).toBe(true);
    expect(await app.driver.executeScript("return document.querySelector('.qf-canvas-image').alt")).toBe("Screenshot");
  });

  it("opens a WebP file as a PNG of the same pixels", async () => {
    const shown = await dropAndWait([png("screen.webp", WEBP, "image/webp")]);
    expect(shown.startsWith("data:image/png;base64,")).toBe(true);
    const decoded = decodePng(dataUrlBytes(shown));
    expect([decoded.width, decoded.height]).toEqual([16, 8]);
    for (let y = 0; y < 8; y += 1) for (let x = 0; x < 16; x += 1) expect(decoded.pixel(x, y)).toEqual([10, 200, 30, 255]);
  });

  it("accepts photo.JPEG with an empty declared type", async () => {
    const shown = await dropAndWait([png("photo.JPEG", JPEG, "")]);
    const decoded = decodePng(dataUrlBytes(shown));
    expect([decoded.width, decoded.height]).toEqual([16, 8]);
    const [red, green, blue] = decoded.pixel(8, 4);
    expect(Math.abs(red - 200) + Math.abs(green - 40) + Math.abs(blue - 40)).toBeLessThan(12);
  });

  it("opens only the first of three dropped files", async () => {
    const first = solidPng(255, 0, 0);
    const shown = await dropAndWait([png("a.png", first), png("b.png", solidPng(0, 255, 0)), png("c.png", solidPng(0, 0, 255))]);
    expect(dataUrlBytes(shown).equals(first)).toBe(true);
    await quietPeriod(1000);
    expect(await shownImageUrl(app.driver)).toBe(shown);
  });

  // In this order no message repeats the one before it, so each one shows its own drop was handled.
  it.each([
    [".png", "a name without an extension", png(".png", solidPng(1, 2, 3), ""), "Unsupported image type. Use PNG, JPG, JPEG, BMP, or WebP."],
    ["empty.png", "an empty file", png("empty.png", Buffer.alloc(0)), "Image file is empty"],
    ["notes.txt", "a text file", png("notes.txt", Buffer.from("hello"), "text/plain"), "Unsupported image type. Use PNG, JPG, JPEG, BMP, or WebP."],
    ["broken.png", "a PNG that does not decode", png("broken.png", Buffer.from("not really a png")), "Failed to load image"],
  ])("refuses %s (%s) and keeps the shown image", async (_, __, file, message) => {
    await dropRefused(file, message);
  });
});

describe("zoom", () => {
  const frameWidth = async () => Number(await app.driver.executeScript("return parseFloat(document.querySelector('.qf-canvas-frame').style.width)"));

  it("Ctrl + wheel over the canvas zooms the view; a plain wheel does not", async () => {
    await dropAndWait([png("zoom.png", encodePng(400, 300, (x, y) => [x % 256, y % 256, 90, 255]))]);
    const start = await frameWidth();
    const area = (await app.driver.executeScript(
      "const r = document.querySelector('.qf-canvas-frame').getBoundingClientRect(); return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };",
    )) as { x: number; y: number };
    // Real wheel clicks from the X server over the frame: button 4 turns the wheel away from the user.
    const [window] = await visibleWindows(desktop.display, "Quillframe");
    if (window === undefined) throw new Error("no main window");
    await xdotool("mousemove", "--window", window, String(area.x), String(area.y));
    await xdotool("keydown", "ctrl", "click", "4", "click", "4", "keyup", "ctrl");
    const zoomedIn = await waitFor(async () => ((await frameWidth()) > start ? frameWidth() : undefined), "the view to zoom in");
    expect(zoomedIn / start).toBeCloseTo(1.1, 2);
    await xdotool("click", "5");
    await quietPeriod(300);
    expect(await frameWidth()).toBe(zoomedIn);
    await screenshot(desktop.display, join(testOutput, "main-view-zoomed.png"));
  });
});
