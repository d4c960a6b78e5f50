// @vitest-environment jsdom
import { act } from "react";
import type { OcrToken } from "../../../recognition/ocr/ocrToken";
import { createTestKit, fakeImage, type TestKit } from "../../store/editorStoreTestKit";
import { buttonByText, click, renderInto, type Rendered } from "../panels/panelTestDom";
import { OcrTextPanel } from "./OcrTextPanel";

const word = (text: string, x: number, y: number): OcrToken => ({ text, bbox: { x0: x, y0: y, x1: x + 40, y1: y + 20 } });
const TOKENS = [word("Login", 10, 10), word("ada@example.com", 60, 10), word("Phone", 10, 60), word("601234567", 60, 60)];

let view: Rendered;
let kit: TestKit;

async function renderPanel(): Promise<void> {
  kit = createTestKit();
  await kit.store.getState().loadImageDataUrl(fakeImage(300, 100));
  kit.store.setState({ ocrPanelOpen: true, ocrResult: { text: "Login ada@example.com\nPhone 601234567", tokens: TOKENS, imageFingerprint: "f" } });
  view = renderInto(<OcrTextPanel store={kit.store} />);
}

const chip = (text: string) => [...view.container.querySelectorAll<HTMLButtonElement>(".ocrTokenChip")].find((button) => button.textContent === text) as HTMLButtonElement;
const names = () => kit.store.getState().layers.map((layer) => layer.name);

beforeEach(renderPanel);
afterEach(() => view.unmount());

describe("redacting from the text panel", () => {
  it("redacts the selected words in the redaction mode and clears the selection", () => {
    const redact = buttonByText(view.container, "Redact");
    expect(redact.disabled).toBe(true);
    click(chip("ada@example.com"));
    click(chip("601234567"));
    expect(redact.disabled).toBe(false);
    click(redact);
    expect(names()).toEqual(["blur-word", "blur-word"]);
    expect(kit.store.getState().statusMessage).toEqual({ key: "status.redacted_count_words_mode", params: { count: 2, mode: "blur" } });
    expect(view.container.querySelectorAll(".ocrTokenChipSelected")).toHaveLength(0);
    expect(redact.disabled).toBe(true);
  });

  it("redacts a double-clicked word at once, by line in sentence mode", () => {
    act(() => kit.store.getState().setOcrRedactGranularity("sentence"));
    act(() => void chip("Phone").dispatchEvent(new MouseEvent("dblclick", { bubbles: true })));
    const [line] = kit.store.getState().layers;
    expect(line).toMatchObject({ name: "blur-line", bounds: { x: 8, y: 58, width: 94, height: 24 } });
  });
});
