import { describe, expect, it, vi } from "vitest";
import { createTestKit, fakeImage } from "../../store/editorStoreTestKit";
import type { EditorTool } from "../../store/editorTypes";
import type { OcrToken } from "../../../recognition/ocr/ocrToken";
import { beginWordPick, finishWordPick, type WordPick } from "./wordPick";

const word = (text: string, x: number): OcrToken => ({ text, bbox: { x0: x, y0: 10, x1: x + 40, y1: 30 } });
const WORDS = [word("Hello", 10), word("secret", 60), word("world", 110)];
const measure = () => ({ width: 0, ascent: 0, descent: 0 });

async function pickWith(tool: EditorTool) {
  const kit = createTestKit();
  await kit.store.getState().loadImageDataUrl(fakeImage(200, 100));
  const redactOcrTokens = vi.fn((_tokens: readonly OcrToken[]) => undefined);
  const copyOcrSelection = vi.fn(async (_text: string) => undefined);
  kit.store.setState({ activeTool: tool, ocrResult: { text: "Hello secret world", tokens: WORDS, imageFingerprint: "f" }, redactOcrTokens, copyOcrSelection });
  const state = () => kit.store.getState();
  const run = (from: { x: number; y: number }, to: { x: number; y: number }) => {
    const pick = beginWordPick(state(), from, measure, 4);
    if (pick !== null) finishWordPick(state(), { ...pick, current: to } satisfies WordPick);
    return pick;
  };
  return { run, redactOcrTokens, copyOcrSelection };
}

describe("picking recognised words on the canvas", () => {
  it.each([
    ["select: a click on a word copies it", "select", { x: 70, y: 20 }, { x: 70, y: 20 }, { copied: ["secret"], redacted: [] }],
    ["blur: a click on a word redacts it", "blur", { x: 70, y: 20 }, { x: 71, y: 21 }, { copied: [], redacted: [["secret"]] }],
    ["blackout: a drag from a word redacts the words it spans", "blackout", { x: 70, y: 15 }, { x: 140, y: 25 }, { copied: [], redacted: [["secret", "world"]] }],
  ] as const)("%s", async (_name, tool, from, to, expected) => {
    const pick = await pickWith(tool);
    expect(pick.run(from, to)).not.toBeNull();
    expect(pick.copyOcrSelection.mock.calls.map(([text]) => text)).toEqual(expected.copied);
    expect(pick.redactOcrTokens.mock.calls.map(([tokens]) => tokens.map((token) => token.text))).toEqual(expected.redacted);
  });

  it("leaves a press beside every word to the redaction tool, which draws a box by hand", async () => {
    const pick = await pickWith("noise");
    expect(pick.run({ x: 100, y: 80 }, { x: 150, y: 95 })).toBeNull();
    expect(pick.redactOcrTokens).not.toHaveBeenCalled();
  });
});
