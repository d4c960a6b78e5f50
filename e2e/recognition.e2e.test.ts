// Text recognition in the real app: fixtures of known text rendered with ImageMagick are opened,
// recognised by tesseract.js in the web view's worker from the embedded assets, and compared
// word by word and box by box with where the words were drawn.
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { launchApp, waitFor, type AppUnderTest } from "./support/app";
import { readClipboard } from "./support/clipboard";
import { startDesktop, type Desktop } from "./support/desktop";
import { dropFiles, shownImageUrl, statusText, waitForCanvasArea, waitForShownImage } from "./support/editorPage";
import { renderTextFixture, type TextFixture, type TruthWord } from "./support/ocrFixtures";
import { bundleForPage, injectBundle } from "./support/pageScript";
import { repoRoot, testOutput } from "./support/paths";
import { scaled } from "./support/timeScale";
import { OCR_USED_KEY } from "../ui/recognition/ocr/ocrUseMark";

const LINES = [
  "Quillframe settings and shortcuts",
  "Save screenshots to the Pictures folder",
  "Upload destination: image host (catbox)",
  "Version 0.1.0 built on 2026-12-15",
];
/**
 * Box edges must land within this many pixels of the drawn ink. Most land within 1; the engine
 * leaves the dot of an "i" outside a word's box, which moves the top of "image" down by 4.
 */
const BOX_TOLERANCE = 4;
const RECOGNITION_WAIT_MS = 120_000;

let desktop: Desktop;
let app: AppUnderTest;
let light: TextFixture;
let dark: TextFixture;

type ShownWord = TruthWord;

async function shownWords(): Promise<ShownWord[]> {
  return (await app.driver.executeScript(
    `return [...document.querySelectorAll('.qf-ocr-word')].map((rect) => ({
       text: rect.dataset.text,
       x: Number(rect.getAttribute('x')), y: Number(rect.getAttribute('y')),
       width: Number(rect.getAttribute('width')), height: Number(rect.getAttribute('height')),
     }))`,
  )) as ShownWord[];
}

async function openFixture(fixture: TextFixture, name: string): Promise<string> {
  const previous = await shownImageUrl(app.driver);
  await dropFiles(app.driver, [{ name: `${name}.png`, type: "image/png", bytes: fixture.png }]);
  return waitForShownImage(app.driver, previous);
}

async function click(selector: string): Promise<void> {
  await app.driver.findElement(By.css(selector)).click();
}

const extractButton = 'button[aria-label="Extract text (OCR)"]';

async function waitForStatus(expected: (text: string) => boolean, what: string, limitMs = RECOGNITION_WAIT_MS): Promise<string> {
  return waitFor(async () => {
    const text = await statusText(app.driver);
    return text !== null && expected(text) ? text : undefined;
  }, what, limitMs);
}

/** Pairs recognised words with the drawn ones in reading order: how many have the drawn text, and a box within tolerance. */
function compare(truth: readonly TruthWord[], shown: readonly ShownWord[]) {
  const near = (a: number, b: number) => Math.abs(a - b) <= BOX_TOLERANCE;
  let exactText = 0;
  let exactBox = 0;
  truth.forEach((word, index) => {
    const found = shown[index];
    if (found === undefined) return;
    if (found.text === word.text) exactText += 1;
    const edges = [
      [found.x, word.x],
      [found.y, word.y],
      [found.x + found.width, word.x + word.width],
      [found.y + found.height, word.y + word.height],
    ] as const;
    if (edges.every(([a, b]) => near(a, b))) exactBox += 1;
  });
  return { exactText, exactBox, total: truth.length };
}

async function recogniseShown(): Promise<ShownWord[]> {
  await click(extractButton);
  await waitForStatus((text) => text.startsWith("OCR ready ("), "the recognition to finish");
  return shownWords();
}

beforeAll(async () => {
  desktop = await startDesktop();
  const dir = join(testOutput, "recognition");
  mkdirSync(dir, { recursive: true });
  const layout = { width: 900, height: 320, lines: LINES };
  light = await renderTextFixture(dir, "light", layout);
  dark = await renderTextFixture(dir, "dark", { ...layout, dark: true });
  app = await launchApp(desktop, { name: "recognition" });
  await waitForCanvasArea(app);
  await injectBundle(app.driver, await bundleForPage(join(repoRoot, "e2e/harness/ocrHarness.ts")));
});

afterAll(async () => {
  await app?.stop();
  await desktop?.stop();
});

const warmUpState = async () => (await app.driver.executeScript("return document.documentElement.dataset.ocrWarmUp ?? null")) as string | null;

describe("recognising the open image", () => {
  it("readies the engine after the first image for a profile that has read text, and ends that warm-up at once for the first job", async () => {
    await app.driver.executeScript(`localStorage.setItem(${JSON.stringify(OCR_USED_KEY)}, "1")`);
    await openFixture(dark, "dark");
    await waitFor(async () => ((await warmUpState()) === "running" ? true : undefined), "the warm-up to start", scaled(30_000));
    await waitFor(async () => ((await pageWorkers()).some(isOcrWorker) ? true : undefined), "the warm-up's worker");
    const shown = await recogniseShown();
    expect(await warmUpState()).toBe("done");
    expect(shown.map((word) => word.text)).toEqual(dark.words.map((word) => word.text));
    const workers = (await pageWorkers()).filter(isOcrWorker);
    expect(workers.length).toBe(2);
    expect(workers.every((worker) => worker.terminated)).toBe(true);
  });

  it.each([
    ["dark text on a light screen", () => light],
    ["light text on a dark screen (inverted first)", () => dark],
  ])("finds every word of %s at the place it was drawn", async (name, fixture) => {
    await openFixture(fixture(), name.startsWith("dark") ? "light" : "dark");
    const shown = await recogniseShown();
    const { exactText, exactBox, total } = compare(fixture().words, shown);
    expect(shown).toHaveLength(total);
    expect(exactText).toBe(total);
    expect(exactBox).toBe(total);
    expect(await statusText(app.driver)).toBe(`OCR ready (${total} words) - click text to copy`);
    const chips = (await app.driver.executeScript("return [...document.querySelectorAll('.ocrTokenChip')].map((chip) => chip.textContent)")) as string[];
    expect(chips).toEqual(fixture().words.map((word) => word.text));
  });

  it("copies all text from the panel to the X clipboard, line by line", async () => {
    await click(".ocrTextPanelActions button:first-child");
    await waitForStatus((text) => text === "Text copied", "the copy");
    const copied = (await readClipboard(desktop.display, "UTF8_STRING")).stdout.toString("utf8");
    expect(copied.split("\n").filter((line) => line.trim() !== "")).toEqual(LINES);
  });

  it("copies a clicked word, and the words of a dragged rectangle, from the canvas", async () => {
    // The panel may lie over the image in a small window: close it, the words stay on the canvas.
    await click(".ocrTextPanelActions button:last-child");
    await waitFor(async () => ((await app.driver.findElements(By.css(".ocrTextPanel"))).length === 0 ? true : undefined), "the panel to close");
    const overlay = await app.driver.findElement(By.css(".qf-annotation-overlay"));
    const box = (await app.driver.executeScript("return arguments[0].getBoundingClientRect().toJSON()", overlay)) as { width: number; height: number };
    const scale = box.width / dark.width;
    // WebDriver offsets are from the element's centre, in CSS pixels.
    const at = (x: number, y: number) => ({ x: Math.round(x * scale - box.width / 2), y: Math.round(y * scale - box.height / 2) });
    const target = dark.words.find((word) => word.text === "Pictures");
    if (target === undefined) throw new Error("fixture lacks its word");
    const middle = at(target.x + target.width / 2, target.y + target.height / 2);
    await app.driver.actions().move({ origin: overlay, ...middle }).press().release().perform();
    await waitFor(async () => ((await readClipboard(desktop.display, "UTF8_STRING")).stdout.toString("utf8") === "Pictures" ? true : undefined), "the word on the clipboard");

    const first = dark.words[4];
    const last = dark.words[9];
    if (first === undefined || last === undefined) throw new Error("fixture lacks its words");
    const from = at(first.x - 4, first.y - 4);
    const to = at(last.x + last.width + 4, last.y + last.height + 4);
    await app.driver.actions().move({ origin: overlay, ...from }).press().move({ origin: overlay, ...to }).release().perform();
    await waitFor(
      async () => ((await readClipboard(desktop.display, "UTF8_STRING")).stdout.toString("utf8") === LINES[1] ? true : undefined),
      "the dragged line on the clipboard",
    );
  });

  it("stops at once when asked during recognition, ending the worker and leaving the image as it was", async () => {
    await click(extractButton); // reopens the closed panel with the stored result
    const image = await shownImageUrl(app.driver);
    const before = (await pageWorkers()).filter(isOcrWorker).length;
    await click(".ocrTextPanelActions button:nth-child(3)"); // Rescan
    await waitFor(async () => ((await app.driver.findElements(By.css(".ocrTextPanel .ocrStopButton"))).length > 0 ? true : undefined), "the Stop button");
    await waitFor(
      async () => ((await pageWorkers()).filter(isOcrWorker).length > before ? true : undefined),
      "the worker to start",
    );
    await click(".ocrTextPanel .ocrStopButton");
    await waitForStatus((text) => text === "OCR cancelled", "the cancellation", 10_000);
    const workers = await pageWorkers();
    expect(workers.filter(isOcrWorker).length).toBeGreaterThan(before);
    expect(workers.every((worker) => worker.terminated)).toBe(true);
    // Besides the OCR engine's, the page starts only the QR scan's workers (one per loaded image).
    expect(workers.filter((worker) => !isOcrWorker(worker)).map((worker) => /\/assets\/qrScan\.worker-[\w-]+\.js$/.test(worker.url))).not.toContain(false);
    expect(await shownImageUrl(app.driver)).toBe(image);
    expect(await app.driver.findElements(By.css(".qf-annotation-overlay > :not(defs):not(.qf-ocr-words)"))).toHaveLength(0);
    // The earlier result stays, and the toolbar is usable again.
    expect((await shownWords()).length).toBe(dark.words.length);
    expect(await app.driver.findElement(By.css(extractButton)).isEnabled()).toBe(true);
  });
});

interface PageWorker {
  readonly url: string;
  readonly terminated: boolean;
}

/** Every worker the page started since the harness was loaded. */
async function pageWorkers(): Promise<PageWorker[]> {
  return (await app.driver.executeScript("return window.__ocrHarness.workers()")) as PageWorker[];
}

const isOcrWorker = (worker: PageWorker) => worker.url.endsWith("/tesseract/worker.min.js");

describe("local-only mode", () => {
  it("fails with the local-model message when the model file is missing, and starts no second worker", async () => {
    const before = ((await app.driver.executeScript("return window.__ocrHarness.workers()")) as unknown[]).length;
    const image = await shownImageUrl(app.driver);
    const outcome = (await app.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       window.__ocrHarness.recognizeWith(arguments[0], "/tessdata-missing", true).then(done, (error) => done({ thrown: String(error) }));`,
      image,
    )) as { result: { ok: boolean; error?: { key: string } } };
    expect(outcome.result.ok).toBe(false);
    expect(outcome.result.error?.key).toMatch(/^Local OCR models unavailable: /);
    const workers = (await app.driver.executeScript("return window.__ocrHarness.workers()")) as { terminated: boolean }[];
    expect(workers.length - before).toBe(1);
    expect(workers.every((worker) => worker.terminated)).toBe(true);
    const crumbs = (await app.driver.executeScript("return window.__ocrHarness.breadcrumbs()")) as string[];
    expect(crumbs).toContain("ocr.worker.local_fail");
    expect(crumbs.some((crumb) => crumb.includes("cdn-lang"))).toBe(false);
  });
});
