// Copy, Export and the screenshot history end to end in the real main window: images arrive as
// a finished capture does ("capture-finished"), the action bar and the panels are used through
// real clicks and keys, the clipboard is read and taken over by another X client (xclip), the
// save dialog is GTK's own, and the history's files are read from the user's Pictures folder.
import { execFile } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { By, Key, type WebDriver } from "selenium-webdriver";
import { launchApp, makeUserDirs, waitFor, type AppUnderTest } from "./support/app";
import { pointerGesture, type Point } from "./support/canvasDriver";
import { clipboardPng, offerClipboard, readClipboard } from "./support/clipboard";
import { startDesktop, type Desktop } from "./support/desktop";
import { statusText, waitForShownImage } from "./support/editorPage";
import { testOutput } from "./support/paths";
import { encodeRgbaPng } from "./support/pngWriter";
import { pressKeyIn, saveDialogWindow, typeIn } from "./support/saveDialog";
import { screenshot } from "./support/x11";
import { storedHistoryEntries } from "./support/historyStorage";
import { reloadPage, waitForPageReadiness } from "./support/pageReadiness";
import { quietPeriod, scaled } from "./support/timeScale";

const run = promisify(execFile);

/** The timed clear's delay in these tests instead of a minute (read by the page at each copy). */
const CLEAR_DELAY_MS = 2500;

let desktop: Desktop;

/** Opaque pixels that differ per image (`seed`) and per position, so any mix-up shows. */
function opaquePixels(width: number, height: number, seed: number): Uint8Array {
  const rgba = new Uint8Array(width * height * 4);
  for (let index = 0; index < width * height; index += 1) {
    rgba.set([(index * 7 + seed * 31) & 0xff, (index * 13 + seed * 17) & 0xff, (seed * 59 + (index >> 3)) & 0xff, 255], index * 4);
  }
  return rgba;
}

const captureDataUrl = (png: Buffer) => `data:image/png;base64,${png.toString("base64")}`;

/** Launches the app with its Pictures folder at ~/Pictures and the given settings stored. */
async function launchWithSettings(name: string, settings: Record<string, unknown>, extraStorage: Record<string, string> = {}) {
  const dirs = makeUserDirs(desktop, name);
  writeFileSync(join(dirs.config, "user-dirs.dirs"), 'XDG_PICTURES_DIR="$HOME/Pictures"\n');
  mkdirSync(join(dirs.home, "Pictures"), { recursive: true });
  const app = await launchApp(desktop, { name, dirs });
  await waitForMainView(app.driver);
  // The settings are read when the page boots: store them, then load the page again.
  await app.driver.executeScript(
    `localStorage.setItem("quillframe.settings", JSON.stringify(arguments[0]));
     for (const [key, value] of Object.entries(arguments[1])) localStorage.setItem(key, value);`,
    settings,
    extraStorage,
  );
  await reloadPage(app.driver);
  return app;
}

async function waitForMainView(driver: WebDriver): Promise<void> {
  await waitForPageReadiness(driver, "ready");
}

async function emitCapture(app: AppUnderTest, png: Buffer): Promise<void> {
  const reply = await app.invoke("plugin:event|emit", { event: "capture-finished", payload: { dataUrl: captureDataUrl(png) } });
  if (!reply.ok) throw new Error(`emit failed: ${reply.error}`);
}

interface StoredEntry {
  readonly id: string;
  readonly imagePath: string | null;
  readonly width: number;
  readonly height: number;
  readonly snapshot: { layers: { type: string }[]; frameStyle: { paddingPx: number; backgroundId: string } };
}

async function storedHistory(driver: WebDriver): Promise<StoredEntry[]> {
  return (await storedHistoryEntries<StoredEntry>(driver)) ?? [];
}

async function waitForStatus(driver: WebDriver, expected: string | RegExp): Promise<string> {
  return waitFor(async () => {
    const text = await statusText(driver);
    if (text === null) return undefined;
    return (typeof expected === "string" ? text === expected : expected.test(text)) ? text : undefined;
  }, `the status ${String(expected)}`);
}

const actionButton = (driver: WebDriver, label: string) =>
  driver.findElement(By.xpath(`//div[contains(@class,'qf-action-bar')]/button[starts-with(normalize-space(), '${label}')]`));

/** Width, height and RGBA pixels of a PNG file, decoded by ImageMagick (independent of the app). */
async function decodePngFile(file: string): Promise<{ width: number; height: number; rgba: Buffer }> {
  const { stdout: size } = await run("identify", ["-format", "%w %h", file]);
  const [width, height] = size.split(" ").map(Number);
  const { stdout } = await run("convert", [file, "-depth", "8", "rgba:-"], { encoding: "buffer", maxBuffer: 64 << 20 });
  return { width: width ?? 0, height: height ?? 0, rgba: stdout };
}

beforeAll(async () => {
  desktop = await startDesktop();
  mkdirSync(testOutput, { recursive: true });
});

afterAll(async () => {
  await desktop?.stop();
});

describe("Copy, Export and reopening from the history in one main window", () => {
  let app: AppUnderTest;
  let driver: WebDriver;
  const first = { width: 64, height: 40 };
  const firstPng = encodeRgbaPng(first.width, first.height, opaquePixels(first.width, first.height, 1));

  beforeAll(async () => {
    app = await launchWithSettings(
      "output-flows",
      { ephemeralClipboard: true, copyCaptureToClipboard: false },
      { "quillframe.clipboardClearDelayMs": String(CLEAR_DELAY_MS) },
    );
    driver = app.driver;
    // Wide enough for both side panels next to the canvas.
    await driver.manage().window().setRect({ x: 0, y: 0, width: 1280, height: 800 });
    await emitCapture(app, firstPng);
    await waitForShownImage(driver);
  });

  afterAll(async () => {
    await app?.stop();
  });

  it("Copy with the timed clear on: the clipboard is emptied after the delay while it still holds the copy", async () => {
    await actionButton(driver, "Copy").click();
    await waitForStatus(driver, "Copied to clipboard - will clear in 60s");
    const copiedAt = Date.now();
    const copied = await clipboardPng(desktop.display);
    expect(copied.subarray(1, 4).toString("latin1")).toBe("PNG");
    await waitFor(async () => ((await clipboardPng(desktop.display)).length === 0 ? true : undefined), "the clipboard to be cleared");
    // Cleared by the timer, not at once.
    expect(Date.now() - copiedAt).toBeGreaterThan(CLEAR_DELAY_MS / 2);
    expect((await readClipboard(desktop.display, "image/png")).status).not.toBe(0);
  });

  it.each([
    ["an image", "image/png", encodeRgbaPng(5, 3, opaquePixels(5, 3, 9))],
    ["text", "UTF8_STRING", Buffer.from("copied elsewhere", "utf8")],
  ])("Copy with the timed clear on: %s copied by another program meanwhile stays on the clipboard", async (_what, target, bytes) => {
    await actionButton(driver, "Copy").click();
    await waitForStatus(driver, "Copied to clipboard - will clear in 60s");
    expect((await clipboardPng(desktop.display)).length).toBeGreaterThan(0);
    const other = await offerClipboard(desktop.display, target, bytes);
    try {
      await quietPeriod(CLEAR_DELAY_MS + 2000);
      const after = await readClipboard(desktop.display, target);
      expect(after.status).toBe(0);
      expect(after.stdout.equals(bytes)).toBe(true);
    } finally {
      await other.stop();
    }
  });

  it("Export writes the framed image to the file named in the save dialog", async () => {
    const padding = Number.parseInt(await driver.findElement(By.xpath("//div[@class='qf-range-field'][.//label[normalize-space()='Padding']]//output")).getText(), 10);
    await actionButton(driver, "Export").click();
    const dialog = await saveDialogWindow(desktop.display);
    await pressKeyIn(desktop.display, dialog, "ctrl+a");
    await typeIn(desktop.display, dialog, "framed-export.png");
    await pressKeyIn(desktop.display, dialog, "Return");
    const written = join(app.dirs.home, "Pictures", "framed-export.png");
    await waitForStatus(driver, `Exported: ${written}`);

    const bytes = readFileSync(written);
    expect(bytes.subarray(0, 8)).toEqual(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]));
    const decoded = await decodePngFile(written);
    // The screenshot, unscaled, inside the frame's padding on every side.
    expect([decoded.width, decoded.height]).toEqual([first.width + 2 * padding, first.height + 2 * padding]);
    const source = opaquePixels(first.width, first.height, 1);
    for (const [x, y] of [[10, 10], [32, 20], [53, 29]] as const) {
      const at = ((y + padding) * decoded.width + (x + padding)) * 4;
      const from = (y * first.width + x) * 4;
      expect([...decoded.rgba.subarray(at, at + 4)]).toEqual([...source.subarray(from, from + 4)]);
    }
  });

  describe("reopening an entry from the History panel", () => {
    const shot = { width: 240, height: 160 };
    const shotPng = encodeRgbaPng(shot.width, shot.height, opaquePixels(shot.width, shot.height, 2));
    const laterPng = encodeRgbaPng(200, 120, opaquePixels(200, 120, 3));
    const box: readonly Point[] = [{ x: 30, y: 30 }, { x: 120, y: 90 }];

    const paddingSlider = () => driver.findElement(By.xpath("//div[@class='qf-range-field'][.//label[normalize-space()='Padding']]//input"));
    const paddingShown = () => driver.findElement(By.xpath("//div[@class='qf-range-field'][.//label[normalize-space()='Padding']]//output")).getText();
    const chosenBackground = async () =>
      (await driver.executeScript("return document.querySelector('.qf-swatch[aria-pressed=true]')?.getAttribute('data-background') ?? null")) as string | null;
    const blackoutBoxes = async () =>
      (await driver.executeScript(
        `return [...document.querySelectorAll('.qf-annotation-overlay rect[fill="#000000"]')]
           .map((rect) => ['x', 'y', 'width', 'height'].map((name) => Number(rect.getAttribute(name))))`,
      )) as number[][];

    /** Sets the padding with the slider's own keys and picks a background swatch other than `avoid`. */
    async function styleWith(key: string, avoid: readonly (string | null)[]): Promise<{ padding: string; background: string }> {
      await paddingSlider().sendKeys(key);
      const background = (await driver.executeScript(
        "return [...document.querySelectorAll('.qf-swatch')].map((s) => s.getAttribute('data-background')).find((id) => !arguments[0].includes(id))",
        avoid,
      )) as string;
      await driver.findElement(By.css(`.qf-swatch[data-background="${background}"]`)).click();
      await waitFor(async () => ((await chosenBackground()) === background ? true : undefined), "the chosen background");
      return { padding: await paddingShown(), background };
    }

    async function openEntry(id: string, previousImage: string): Promise<string> {
      await driver.findElement(By.css(`.qf-history-entry[data-entry-id="${id}"] .qf-history-thumb`)).click();
      await waitForStatus(driver, "History item loaded");
      return waitForShownImage(driver, previousImage);
    }

    it("restores the entry's image, its annotations and its frame style; the other entry keeps its own", async () => {
      await emitCapture(app, shotPng);
      const shotImage = await waitForShownImage(driver, captureDataUrl(firstPng));
      const shotId = (await waitFor(async () => {
        const entries = await storedHistory(driver);
        return entries[0]?.width === shot.width ? entries : undefined;
      }, "the shot's history entry"))[0]?.id ?? "";

      await driver.findElement(By.css(".qf-redaction-modes [data-mode=blackout]")).click();
      await pointerGesture(driver, box);
      const drawn = await waitFor(async () => {
        const boxes = await blackoutBoxes();
        return boxes.length === 1 ? boxes : undefined;
      }, "the blackout box");
      const shotStyle = await styleWith(Key.END, [await chosenBackground()]);
      expect(shotStyle.padding).toBe("120px");
      // The entry follows the edits.
      await waitFor(async () => {
        const entry = (await storedHistory(driver)).find((candidate) => candidate.id === shotId);
        const style = entry?.snapshot.frameStyle;
        return entry?.snapshot.layers.length === 1 && style?.paddingPx === 120 && style.backgroundId === shotStyle.background ? true : undefined;
      }, "the entry to hold the edits");

      await emitCapture(app, laterPng);
      const laterImage = await waitForShownImage(driver, shotImage);
      expect(await blackoutBoxes()).toEqual([]);
      const laterStyle = await styleWith(Key.HOME, [shotStyle.background]);
      expect(laterStyle.padding).toBe("0px");
      const laterId = await waitFor(async () => {
        const [newest] = await storedHistory(driver);
        return newest?.width === 200 && newest.snapshot.frameStyle.backgroundId === laterStyle.background ? newest.id : undefined;
      }, "the later entry with its style");

      await driver.findElement(By.css(".qf-rail-button[data-panel=history]")).click();
      await waitFor(async () => ((await driver.findElements(By.css(".qf-history-entry"))).length === 3 ? true : undefined), "three history entries");
      const reopened = await openEntry(shotId, laterImage);
      expect(reopened).toBe(captureDataUrl(shotPng));
      expect(await blackoutBoxes()).toEqual(drawn);
      expect(await paddingShown()).toBe(shotStyle.padding);
      expect(await chosenBackground()).toBe(shotStyle.background);
      expect(await driver.executeScript("return document.querySelector('.qf-left-panel')?.getAttribute('data-panel')")).toBe("history");
      await screenshot(desktop.display, join(testOutput, "output-flows-reopened.png"));

      // The layers panel lists the restored blackout layer.
      await driver.findElement(By.css(".qf-rail-button[data-panel=layers]")).click();
      const types = await waitFor(async () => {
        const found = (await driver.executeScript("return [...document.querySelectorAll('.qf-layer-item .qf-layer-type')].map((t) => t.textContent.trim().toLowerCase())")) as string[];
        return found.length > 0 ? found : undefined;
      }, "the restored layer in the layers panel");
      expect(types).toEqual(["blackout"]);

      await driver.findElement(By.css(".qf-rail-button[data-panel=history]")).click();
      await waitFor(async () => ((await driver.findElements(By.css(".qf-history-entry"))).length === 3 ? true : undefined), "the history panel");
      await openEntry(laterId, reopened);
      expect(await blackoutBoxes()).toEqual([]);
      expect(await paddingShown()).toBe("0px");
      expect(await chosenBackground()).toBe(laterStyle.background);
    });
  });
});

describe("the history's limit of fifty entries", () => {
  let app: AppUnderTest;

  beforeAll(async () => {
    app = await launchWithSettings("output-flows-limit", { copyCaptureToClipboard: false });
  });

  afterAll(async () => {
    await app?.stop();
  });

  it("the 51st image drops the oldest entry from the list while every PNG file stays on disk", { timeout: scaled(240_000) }, async () => {
    const folder = join(app.dirs.home, "Pictures", "Quillframe");
    const images = Array.from({ length: 51 }, (_, index) => encodeRgbaPng(6, 4, opaquePixels(6, 4, index + 10)));
    const paths: string[] = [];
    let shown: string | null = null;
    for (const png of images) {
      await emitCapture(app, png);
      shown = await waitForShownImage(app.driver, shown);
      const newest = await waitFor(async () => {
        const [entry] = await storedHistory(app.driver);
        return entry?.imagePath !== undefined && entry.imagePath !== null && !paths.includes(entry.imagePath) ? entry.imagePath : undefined;
      }, `history entry ${paths.length + 1}`);
      paths.push(newest);
    }

    const stored = await storedHistory(app.driver);
    expect(stored).toHaveLength(50);
    expect(stored.map((entry) => entry.imagePath)).toEqual(paths.slice(1).reverse());
    expect(readdirSync(folder).sort()).toEqual(paths.map((path) => path.slice(folder.length + 1)).sort());
    for (const [index, path] of paths.entries()) expect(readFileSync(path).equals(images[index] as Buffer)).toBe(true);
    expect(existsSync(paths[0] as string)).toBe(true);

    await app.driver.findElement(By.css(".qf-rail-button[data-panel=history]")).click();
    await waitFor(async () => ((await app.driver.findElements(By.css(".qf-history-entry"))).length === 50 ? true : undefined), "fifty listed entries");
  });
});
