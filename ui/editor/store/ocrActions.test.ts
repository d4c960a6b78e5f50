import { describe, expect, it } from "vitest";
import { fail, ok, type Result } from "../../services/result";
import type { OcrRecognition } from "../../recognition/ocr/ocrToken";
import { createTestKit, fakeImage } from "./editorStoreTestKit";
import type { OcrPort } from "./ports";

const WORDS: OcrRecognition = {
  text: "Hello world\n",
  tokens: [
    { text: "Hello", bbox: { x0: 0, y0: 0, x1: 30, y1: 10 } },
    { text: "world", bbox: { x0: 40, y0: 0, x1: 70, y1: 10 } },
  ],
};

/** An OCR port whose recognitions wait until the test settles them; it records each call's signal and options. */
function controlledOcr() {
  const calls: { signal: AbortSignal | undefined; localOnly: boolean | undefined; settle: (result: Result<OcrRecognition>) => void }[] = [];
  const port: OcrPort = {
    recognize: (_image, _language, signal, options) =>
      new Promise((resolve) => calls.push({ signal, localOnly: options?.localOnly, settle: resolve })),
  };
  return { port, calls };
}

async function loadedKit(extra: Parameters<typeof createTestKit>[0] = {}) {
  const ocr = controlledOcr();
  const copied: string[] = [];
  const kit = createTestKit({
    ocr: ocr.port,
    copyText: async (text) => {
      copied.push(text);
      return ok(true as const);
    },
    ...extra,
  });
  await kit.store.getState().loadImageDataUrl(fakeImage(100, 50));
  return { kit, ocr, copied };
}

const status = (kit: ReturnType<typeof createTestKit>) => kit.store.getState().statusMessage;

describe("runOcrForCopy", () => {
  it("stores the words with the image's fingerprint, opens the panel and counts the words", async () => {
    const { kit, ocr } = await loadedKit();
    const running = kit.store.getState().runOcrForCopy();
    expect(kit.store.getState()).toMatchObject({
      ocrScanning: true,
      ocrPanelOpen: true,
      activeTool: "select",
      statusMessage: { key: "status.running_ocr" },
    });
    ocr.calls[0]?.settle(ok(WORDS));
    await running;
    const state = kit.store.getState();
    expect(state.ocrScanning).toBe(false);
    expect(state.ocrPanelOpen).toBe(true);
    expect(state.ocrResult?.tokens).toEqual(WORDS.tokens);
    expect(state.ocrResult?.imageFingerprint).toMatch(/^\d+:data:image\/png;base64,100x50/);
    expect(status(kit)).toEqual({ key: "status.ocr_ready_count_words_click_text_to_copy", params: { count: 2 } });
  });

  it("reuses the result for the same image and only a forced run starts the engine again", async () => {
    const { kit, ocr } = await loadedKit();
    const first = kit.store.getState().runOcrForCopy();
    ocr.calls[0]?.settle(ok(WORDS));
    await first;
    kit.store.getState().setOcrPanelOpen(false);
    await kit.store.getState().runOcrForCopy();
    expect(ocr.calls).toHaveLength(1);
    expect(kit.store.getState().ocrPanelOpen).toBe(true);
    expect(status(kit)).toEqual({ key: "status.ocr_text_ready" });
    const forced = kit.store.getState().runOcrForCopy({ force: true });
    expect(ocr.calls).toHaveLength(2);
    ocr.calls[1]?.settle(ok({ text: "", tokens: [] }));
    await forced;
    expect(status(kit)).toEqual({ key: "status.ocr_finished_no_text_found" });
  });

  it("starts one job at a time", async () => {
    const { kit, ocr } = await loadedKit();
    void kit.store.getState().runOcrForCopy();
    await kit.store.getState().runOcrForCopy({ force: true });
    expect(ocr.calls).toHaveLength(1);
  });

  it("drops a result that arrives after another image was opened", async () => {
    const { kit, ocr } = await loadedKit();
    const running = kit.store.getState().runOcrForCopy();
    await kit.store.getState().loadImageDataUrl(fakeImage(20, 20));
    ocr.calls[0]?.settle(ok(WORDS));
    await running;
    expect(kit.store.getState()).toMatchObject({ ocrResult: null, ocrScanning: false, ocrPanelOpen: false });
  });

  it("keeps the previous result and shows the error when recognition fails", async () => {
    const { kit, ocr } = await loadedKit();
    const first = kit.store.getState().runOcrForCopy();
    ocr.calls[0]?.settle(ok(WORDS));
    await first;
    const second = kit.store.getState().runOcrForCopy({ force: true });
    ocr.calls[1]?.settle(fail("Local OCR models unavailable: no model"));
    await second;
    expect(kit.store.getState().ocrResult?.text).toBe("Hello world\n");
    expect(status(kit)).toEqual({ key: "Local OCR models unavailable: no model" });
  });

  it("passes local-only mode on, so the engine never reaches for remote language data", async () => {
    const { kit, ocr } = await loadedKit();
    await kit.store.getState().updateSettings({ localOnlyMode: true });
    void kit.store.getState().runOcrForCopy();
    expect(ocr.calls[0]?.localOnly).toBe(true);
  });

  it("asks for an image first", async () => {
    const ocr = controlledOcr();
    const kit = createTestKit({ ocr: ocr.port });
    await kit.store.getState().runOcrForCopy();
    expect(status(kit)).toEqual({ key: "status.load_or_capture_an_image_first" });
    expect(ocr.calls).toHaveLength(0);
  });
});

describe("stopOcrScan", () => {
  it("fires the job's signal at once and reports the cancellation", async () => {
    const { kit, ocr } = await loadedKit();
    const running = kit.store.getState().runOcrForCopy();
    kit.store.getState().stopOcrScan();
    expect(ocr.calls[0]?.signal?.aborted).toBe(true);
    expect(kit.store.getState().ocrScanning).toBe(false);
    expect(status(kit)).toEqual({ key: "OCR cancelled" });
    ocr.calls[0]?.settle(fail("OCR cancelled"));
    await running;
    expect(kit.store.getState().ocrResult).toBeNull();
    expect(status(kit)).toEqual({ key: "OCR cancelled" });
  });

  it("does nothing when no job runs", async () => {
    const { kit } = await loadedKit();
    kit.store.getState().setStatusMessage({ key: "status.text_copied" });
    kit.store.getState().stopOcrScan();
    expect(status(kit)).toEqual({ key: "status.text_copied" });
  });
});

describe("copying recognised text", () => {
  it.each([
    ["words", "Hello world", ["Hello world"], "status.text_copied"],
    ["blank text", "  \n ", [], "status.nothing_to_copy"],
  ])("copies %s or says there is nothing", async (_name, text, expected, key) => {
    const { kit, copied } = await loadedKit();
    await kit.store.getState().copyOcrSelection(text);
    expect(copied).toEqual(expected);
    expect(status(kit)).toEqual({ key });
  });

  it("copies all of the stored text and shows a clipboard failure", async () => {
    const { kit, ocr, copied } = await loadedKit();
    const running = kit.store.getState().runOcrForCopy();
    ocr.calls[0]?.settle(ok(WORDS));
    await running;
    await kit.store.getState().copyAllOcrText();
    expect(copied).toEqual(["Hello world\n"]);
    const refusing = await loadedKit({ copyText: async () => fail("Clipboard unavailable") });
    await refusing.kit.store.getState().copyOcrSelection("text");
    expect(status(refusing.kit)).toEqual({ key: "Clipboard unavailable" });
  });
});
