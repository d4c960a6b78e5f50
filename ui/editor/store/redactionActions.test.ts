import { describe, expect, it } from "vitest";
import { fail, ok, type Result } from "../../services/result";
import type { OcrRecognition, OcrToken } from "../../recognition/ocr/ocrToken";
import type { AiRedactionStep } from "../../recognition/redaction/aiStep";
import type { ImageLoadedEvent, OcrPort } from "./ports";
import { createTestKit, fakeImage } from "./editorStoreTestKit";
import { autoRedactionFollower } from "./redactionFollower";

const word = (text: string, x: number, y: number, width: number): OcrToken => ({ text, bbox: { x0: x, y0: y, x1: x + width, y1: y + 20 } });

// A phone number and an e-mail address on two lines, with words around them.
const SCREEN: OcrRecognition = {
  text: "Call +48 601 234 567 today\nWrite to ada@example.com\n",
  tokens: [
    word("Call", 10, 10, 40), word("+48", 60, 10, 40), word("601", 110, 10, 36), word("234", 156, 10, 36), word("567", 202, 10, 36), word("today", 248, 10, 60),
    word("Write", 10, 60, 50), word("to", 70, 60, 20), word("ada@example.com", 100, 60, 160),
  ],
};

function controlledOcr() {
  const calls: { signal: AbortSignal | undefined; localOnly: boolean | undefined; settle: (result: Result<OcrRecognition>) => void }[] = [];
  const port: OcrPort = {
    recognize: (_image, _language, signal, options) => new Promise((resolve) => calls.push({ signal, localOnly: options?.localOnly, settle: resolve })),
  };
  return { port, calls };
}

async function loadedKit(extra: Parameters<typeof createTestKit>[0] = {}) {
  const ocr = controlledOcr();
  const crumbs: string[] = [];
  const kit = createTestKit({ ocr: ocr.port, breadcrumb: (event, detail) => void crumbs.push(detail === undefined ? event : `${event} ${detail}`), ...extra });
  await kit.store.getState().loadImageDataUrl(fakeImage(400, 100));
  return { kit, ocr, crumbs, state: () => kit.store.getState() };
}

/** Runs one scan whose recognition answers with the screen. */
async function scanOnce(kit: Awaited<ReturnType<typeof loadedKit>>, style?: "blur" | "blackout" | "noise") {
  const running = kit.state().scanImageForSensitiveData(style);
  kit.ocr.calls[kit.ocr.calls.length - 1]?.settle(ok(SCREEN));
  await running;
}

describe("scanImageForSensitiveData", () => {
  it("covers every finding in one undo step, counts them and names the boxes after the style and kind", async () => {
    const kit = await loadedKit();
    const before = kit.state().history.past.length;
    const running = kit.state().scanImageForSensitiveData("noise");
    expect(kit.state()).toMatchObject({ ocrScanning: true, statusMessage: { key: "status.running_ocr" } });
    kit.ocr.calls[0]?.settle(ok(SCREEN));
    await running;
    const state = kit.state();
    expect(state.layers.map((layer) => [layer.type, layer.name])).toEqual([["noise", "noise-email"], ["noise", "noise-phone"]]);
    expect(state.layers.map((layer) => layer.bounds)).toEqual([
      { x: 98, y: 58, width: 164, height: 24 },
      { x: 58, y: 8, width: 182, height: 24 },
    ]);
    expect(state).toMatchObject({ emailHits: 2, ocrScanning: false, redactionMode: "blur", statusMessage: { key: "status.ocr_found_count_item_s", params: { count: 2 } } });
    expect(state.history.past.length).toBe(before + 1);
    state.undo();
    expect(kit.state().layers).toEqual([]);
    expect(kit.crumbs).toEqual(["ocr.start redact", "ocr.done redact matches=2"]);
  });

  it("adds nothing when the same image is scanned again", async () => {
    const kit = await loadedKit();
    await scanOnce(kit, "blur");
    const first = kit.state().layers;
    await scanOnce(kit, "blackout");
    expect(kit.state().layers).toEqual(first);
    expect(kit.state().emailHits).toBe(2);
  });

  it("leaves no layers and no undo step when stopped mid-scan", async () => {
    const kit = await loadedKit();
    const history = kit.state().history;
    const running = kit.state().scanImageForSensitiveData();
    kit.state().stopOcrScan();
    expect(kit.ocr.calls[0]?.signal?.aborted).toBe(true);
    kit.ocr.calls[0]?.settle(ok(SCREEN)); // an engine that finishes anyway changes nothing
    await running;
    expect(kit.state()).toMatchObject({ layers: [], history, ocrScanning: false, statusMessage: { key: "OCR cancelled" } });
    expect(kit.crumbs).toEqual(["ocr.start redact", "ocr.stop", "ocr.aborted redact"]);
  });

  it("drops its findings when another image was opened meanwhile", async () => {
    const kit = await loadedKit();
    const running = kit.state().scanImageForSensitiveData();
    await kit.state().loadImageDataUrl(fakeImage(20, 20));
    kit.ocr.calls[0]?.settle(ok(SCREEN));
    await running;
    expect(kit.state()).toMatchObject({ layers: [], ocrScanning: false, emailHits: 0 });
  });

  it("shows a recognition failure and changes nothing", async () => {
    const kit = await loadedKit();
    const running = kit.state().scanImageForSensitiveData();
    kit.ocr.calls[0]?.settle(fail("Local OCR models unavailable: gone"));
    await running;
    expect(kit.state()).toMatchObject({ layers: [], ocrScanning: false, statusMessage: { key: "Local OCR models unavailable: gone" } });
  });

  it("shares the one OCR job with recognition for copying, and keeps local-only mode", async () => {
    const kit = await loadedKit();
    await kit.state().updateSettings({ localOnlyMode: true });
    void kit.state().runOcrForCopy();
    await kit.state().scanImageForSensitiveData();
    expect(kit.ocr.calls).toHaveLength(1);
    kit.state().stopOcrScan();
    void kit.state().scanImageForSensitiveData();
    expect(kit.ocr.calls).toHaveLength(2);
    expect(kit.ocr.calls[1]?.localOnly).toBe(true);
  });

  it("asks for an image first", async () => {
    const ocr = controlledOcr();
    const kit = createTestKit({ ocr: ocr.port });
    kit.store.getState().activateRedactionTool("blur");
    await Promise.resolve();
    expect(kit.store.getState()).toMatchObject({ layers: [], statusMessage: { key: "status.load_or_capture_an_image_first" } });
    expect(ocr.calls).toHaveLength(0);
  });
});

describe("the AI step of a scan", () => {
  const ai = (run: AiRedactionStep["run"]): AiRedactionStep => ({ shouldRunAi: (settings) => settings.enableAi, run });

  it("places the AI's matches with the local ones and names its error in the status", async () => {
    const kit = await loadedKit({
      aiRedaction: ai(async (_text, _settings, existing) => ({
        matches: [...existing, { id: "ai_match_3", kind: "name", value: "today", start: 0, end: 5 }],
        aiError: { key: "AI request failed: {{status}}", params: { status: 500 } },
      })),
    });
    await kit.state().updateSettings({ enableAi: true });
    const running = kit.state().scanImageForSensitiveData();
    expect(kit.state().statusMessage).toEqual({ key: "status.running_ocr_ai" });
    kit.ocr.calls[0]?.settle(ok(SCREEN));
    await running;
    expect(kit.state().layers.map((layer) => layer.name)).toEqual(["blur-email", "blur-phone", "blur-name"]);
    expect(kit.state().statusMessage).toEqual({ key: "status.ocr_found_count_item_s_ai_error_error", params: { count: 3, error: "AI request failed: {{status}}" } });
  });

  it("ends as cancelled, with no layers, when the AI request was cancelled", async () => {
    const kit = await loadedKit({ aiRedaction: ai(async (_text, _settings, existing) => ({ matches: existing, aiError: { key: "AI request cancelled" } })) });
    await scanOnce(kit);
    expect(kit.state()).toMatchObject({ layers: [], statusMessage: { key: "OCR cancelled" }, ocrScanning: false });
  });
});

describe("the automatic scan after a capture", () => {
  const load = (kit: Awaited<ReturnType<typeof loadedKit>>, source: ImageLoadedEvent["source"]): ImageLoadedEvent => ({
    dataUrl: kit.state().imageDataUrl ?? "",
    width: 400,
    height: 100,
    source,
    loadCounter: kit.state().loadCounter,
  });

  it.each([
    ["a capture with the setting on is scanned in the automatic style", "capture", true, 1],
    ["a capture with the setting off is not", "capture", false, 0],
    ["an imported image is not", "upload", true, 0],
  ] as const)("%s", async (_name, source, on, scans) => {
    const kit = await loadedKit();
    await kit.state().updateSettings({ autoOcrAfterCapture: on, autoOcrRedactionMode: "blackout" });
    const following = autoRedactionFollower(load(kit, source), kit.kit.store);
    expect(kit.ocr.calls).toHaveLength(scans);
    kit.ocr.calls[0]?.settle(ok(SCREEN));
    await following;
    expect(kit.state().layers.map((layer) => layer.type)).toEqual(scans === 1 ? ["blackout", "blackout"] : []);
    expect(kit.state().redactionMode).toBe("blur");
  });
});

describe("addManualRedaction", () => {
  it.each([
    ["sized to the image", 1000, 500, { x: 150, y: 75, width: 200, height: 24 }],
    ["at least 80 × 24", 200, 100, { x: 30, y: 15, width: 80, height: 24 }],
    ["with fallbacks for an image of no size", 0, 0, { x: 60, y: 45, width: 140, height: 36 }],
  ])("places one box %s, selected, in the current mode", async (_name, width, height, bounds) => {
    const kit = createTestKit({ decodeImage: async () => ok({ width, height }) });
    await kit.store.getState().loadImageDataUrl("data:image/png;base64,x");
    kit.store.getState().setRedactionMode("noise");
    kit.store.getState().addManualRedaction();
    const [layer] = kit.store.getState().layers;
    expect(layer).toMatchObject({ type: "noise", name: "manual-noise", bounds });
    expect(kit.store.getState()).toMatchObject({ selectedLayerId: layer?.id, activeTool: "noise" });
  });
});

describe("redactOcrTokens", () => {
  async function withResult() {
    const kit = await loadedKit();
    const running = kit.state().runOcrForCopy();
    kit.ocr.calls[0]?.settle(ok(SCREEN));
    await running;
    return kit;
  }
  const tokens = SCREEN.tokens;

  it.each([
    ["one word", "word", [tokens[0]], ["blur-word"], { key: "status.redacted_word_mode", params: { mode: "blur" } }],
    ["two words", "word", [tokens[0], tokens[8]], ["blur-word", "blur-word"], { key: "status.redacted_count_words_mode", params: { count: 2, mode: "blur" } }],
    ["a word's line", "sentence", [tokens[1]], ["blur-line"], { key: "status.redacted_line_mode", params: { mode: "blur" } }],
    ["two lines", "sentence", [tokens[1], tokens[6]], ["blur-line", "blur-line"], { key: "status.redacted_count_lines_mode", params: { count: 2, mode: "blur" } }],
  ] as const)("redacts %s in one undo step and selects the last box", async (_name, granularity, chosen, names, status) => {
    const kit = await withResult();
    kit.state().setOcrRedactGranularity(granularity);
    const before = kit.state().history.past.length;
    kit.state().redactOcrTokens(chosen as readonly OcrToken[]);
    const { layers, selectedLayerId, statusMessage, history } = kit.state();
    expect(layers.map((layer) => layer.name)).toEqual(names);
    expect(selectedLayerId).toBe(layers.at(-1)?.id);
    expect(statusMessage).toEqual(status);
    expect(history.past.length).toBe(before + 1);
  });

  it("redacts words already redacted again, since the panel skips the covered test", async () => {
    const kit = await withResult();
    kit.state().redactOcrTokens([tokens[0] as OcrToken]);
    kit.state().redactOcrTokens([tokens[0] as OcrToken]);
    expect(kit.state().layers).toHaveLength(2);
  });

  it("asks for a word, then for a recognition first", async () => {
    const kit = await loadedKit();
    kit.state().redactOcrTokens([]);
    expect(kit.state().statusMessage).toEqual({ key: "status.no_word_selected_to_redact" });
    kit.state().redactOcrTokens([tokens[0] as OcrToken]);
    expect(kit.state().statusMessage).toEqual({ key: "status.run_ocr_extract_text_first_then_click_a_word_to" });
    expect(kit.state().layers).toEqual([]);
  });
});
