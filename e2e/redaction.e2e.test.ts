// The redaction scan in the real app: a rendered screenshot with planted sensitive values arrives
// as a capture does, the automatic scan recognises it with tesseract.js from the embedded assets
// and covers what it finds with blackout boxes, and the flattened export is read back pixel by
// pixel to see that no planted value's ink is left. The editor workspace is the one the main view
// mounts (e2e/harness/canvasHarness.tsx), with its own store on the page's real services.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { launchApp, waitFor, type AppUnderTest } from "./support/app";
import { startDesktop, type Desktop } from "./support/desktop";
import { waitForCanvasArea } from "./support/editorPage";
import type { TruthWord } from "./support/ocrFixtures";
import { bundleForPage, injectBundle } from "./support/pageScript";
import { repoRoot, testOutput } from "./support/paths";
import { dataUrlBytes, decodePng, type DecodedPng } from "./support/pngReader";
import { renderRedactionCorpus, type RedactionCorpus } from "./support/redactionCorpus";
import { scaled } from "./support/timeScale";

const SCAN_WAIT_MS = scaled(480_000);
/** A pixel this dark in every channel is under a blackout box; the corpus's ink is never this dark. */
const HIDDEN = 12;

let desktop: Desktop;
let app: AppUnderTest;
let corpus: RedactionCorpus;
let corpusUrl: string;

const storeCall = (expression: string, ...args: unknown[]): Promise<unknown> =>
  app.driver.executeScript(`const state = window.quillframeCanvasHarness.store.getState(); return ${expression};`, ...args);

const storeAwait = (expression: string, ...args: unknown[]): Promise<unknown> =>
  app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1]; const state = window.quillframeCanvasHarness.store.getState();
     Promise.resolve(${expression}).then(done, (error) => done({ thrown: String(error) }));`,
    ...args,
  );

interface Shown {
  layers: { type: string; name: string }[];
  past: number;
  scanning: boolean;
  found: number;
  status: { key: string; params?: Record<string, unknown> } | null;
}

const shown = async (): Promise<Shown> =>
  (await storeCall(
    "({ layers: state.layers.map((l) => ({ type: l.type, name: l.name })), past: state.history.past.length, scanning: state.ocrScanning, found: state.emailHits, status: state.statusMessage })",
  )) as Shown;

async function exportShown(): Promise<DecodedPng> {
  const exported = (await app.driver.executeAsyncScript("const done = arguments[0]; window.quillframeCanvasHarness.exportShown().then(done);")) as {
    ok: boolean;
    data: string;
  };
  expect(exported.ok).toBe(true);
  return decodePng(dataUrlBytes(exported.data));
}

/** The share of a word's ink box (one pixel in from its edges) that is hidden under black. */
function hiddenShare(png: DecodedPng, word: TruthWord): number {
  let hidden = 0;
  let total = 0;
  for (let y = word.y + 1; y < word.y + word.height - 1; y++) {
    for (let x = word.x + 1; x < word.x + word.width - 1; x++) {
      const [r, g, b] = png.pixel(x, y);
      total += 1;
      if (Math.max(r, g, b) <= HIDDEN) hidden += 1;
    }
  }
  return total === 0 ? 0 : hidden / total;
}

beforeAll(async () => {
  desktop = await startDesktop();
  const dir = join(testOutput, "redaction");
  mkdirSync(dir, { recursive: true });
  corpus = await renderRedactionCorpus(dir);
  corpusUrl = `data:image/png;base64,${corpus.fixture.png.toString("base64")}`;
  app = await launchApp(desktop, { name: "redaction" });
  await waitForCanvasArea(app);
  await injectBundle(app.driver, await bundleForPage(join(repoRoot, "e2e/harness/ocrHarness.ts")));
  await injectBundle(app.driver, await bundleForPage(join(repoRoot, "e2e/harness/canvasHarness.tsx")));
  // A bare frame: the export is the image itself, pixel for pixel.
  await storeCall("(state.setFramePadding(0), state.setFrameInset(0), state.setBorderRadius(0), state.setShadow(0), state.setBackground('none'), true)");
}, scaled(240_000));

afterAll(async () => {
  await app?.stop();
  await desktop?.stop();
});

describe("the automatic redaction scan", () => {
  it("covers every planted value of a fresh capture in one undo step, and a second scan adds nothing", { timeout: scaled(600_000) }, async () => {
    await storeAwait("state.updateSettings({ autoOcrAfterCapture: true, autoOcrRedactionMode: 'blackout' })");
    // What the main view does with "capture-finished": the image is loaded as a capture.
    await storeAwait("state.loadImageDataUrl(arguments[0], { source: 'capture' })", corpusUrl);
    const loaded = await shown();
    const done = await waitFor(async () => {
      const now = await shown();
      return !now.scanning && now.found > 0 ? now : undefined;
    }, "the scan to cover its findings", SCAN_WAIT_MS);
    expect(done.past).toBe(loaded.past + 1);
    expect(done.layers.length).toBeGreaterThan(0);
    expect(done.layers.every((layer) => layer.type === "blackout" && layer.name.startsWith("blackout-"))).toBe(true);
    expect(done.status).toEqual({ key: "status.ocr_found_count_item_s", params: { count: done.found } });
    expect(await storeCall("state.redactionMode")).toBe("blur");

    const png = await exportShown();
    expect([png.width, png.height]).toEqual([corpus.fixture.width, corpus.fixture.height]);
    const outcome = corpus.planted.map((value) => ({
      kind: value.kind,
      value: value.value,
      mustFind: value.mustFind,
      covered: value.words.every((word) => hiddenShare(png, word) === 1),
    }));
    const falsePositives = corpus.otherWords.filter((word) => hiddenShare(png, word) > 0.5).map((word) => word.text);
    const mustFind = outcome.filter((value) => value.mustFind);
    const report = {
      recall: `${mustFind.filter((value) => value.covered).length}/${mustFind.length}`,
      falsePositiveWords: `${falsePositives.length}/${corpus.otherWords.length}`,
      falsePositives,
      findings: done.found,
      boxes: done.layers.map((layer) => layer.name),
      outcome,
    };
    writeFileSync(join(testOutput, "redaction", "corpus-report.json"), JSON.stringify(report, null, 2));
    console.log(`redaction corpus: recall ${report.recall}, false-positive words ${report.falsePositiveWords} ${JSON.stringify(falsePositives)}`);
    expect(mustFind.filter((value) => !value.covered).map((value) => value.value)).toEqual([]);

    // One scan is one step: undo takes every box away at once, redo brings them back.
    await storeCall("(state.undo(), true)");
    expect((await shown()).layers).toEqual([]);
    await storeCall("(state.redo(), true)");
    expect((await shown()).layers).toEqual(done.layers);

    await storeAwait("state.scanImageForSensitiveData('noise')");
    const again = await shown();
    expect(again.layers).toEqual(done.layers);
    expect(again.found).toBe(done.found);
  });

  it("leaves no layers and no undo step when stopped mid-scan", { timeout: scaled(180_000) }, async () => {
    await storeAwait("state.loadImageDataUrl(arguments[0], { source: 'upload' })", corpusUrl);
    const before = await shown();
    expect(before.layers).toEqual([]);
    // The OCR engine's workers; the QR scan that every load starts has workers of its own.
    const ocrWorkers = async () =>
      ((await app.driver.executeScript("return window.__ocrHarness.workers()")) as { url: string }[]).filter((worker) => worker.url.endsWith("/tesseract/worker.min.js")).length;
    const workers = await ocrWorkers();
    await storeCall("(state.activateRedactionTool('blur'), true)");
    await waitFor(
      async () => ((await ocrWorkers()) > workers ? true : undefined),
      "the scan's worker to start",
      scaled(60_000),
    );
    expect((await shown()).scanning).toBe(true);
    await storeCall("(state.stopOcrScan(), true)");
    // Readiness: every worker the scan started has been ended.
    await waitFor(async () => {
      const all = (await app.driver.executeScript("return window.__ocrHarness.workers()")) as { terminated: boolean }[];
      return all.every((worker) => worker.terminated) ? true : undefined;
    }, "the scan's worker to end");
    const after = await shown();
    expect(after).toMatchObject({ layers: [], past: before.past, scanning: false, found: 0, status: { key: "OCR cancelled" } });
  });
});
