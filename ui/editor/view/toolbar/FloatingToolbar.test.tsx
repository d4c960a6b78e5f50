// @vitest-environment jsdom
import { act } from "react";
import { createTestKit, fakeImage, type TestKit } from "../../store/editorStoreTestKit";
import type { EditorStore } from "../../store/editorStoreTypes";
import type { RedactionMode } from "../../store/editorTypes";
import { FloatingToolbar } from "./FloatingToolbar";
import { byLabel, click, moveMouse, pressedLabels, pressKey, renderInto, unmount } from "./toolbarTestDom";

let container: HTMLElement;
let kit: TestKit;
let scans: RedactionMode[];

async function renderToolbar(): Promise<void> {
  scans = [];
  kit = createTestKit();
  await kit.store.getState().loadImageDataUrl(fakeImage(1000, 500));
  kit.store.setState({ scanImageForSensitiveData: async (mode) => void scans.push(mode ?? kit.store.getState().redactionMode) });
  container = renderInto(<FloatingToolbar store={kit.store} />);
}

const toolbar = () => container.querySelector<HTMLElement>("[role=toolbar]") as HTMLElement;
const items = () => [...toolbar().querySelectorAll<HTMLButtonElement>("[data-qf-toolbar-item]")];
const shapesButton = () => byLabel("Shapes (Rectangle / Circle)");
const menu = () => container.querySelector<HTMLElement>("[role=menu]");
const menuEntry = (text: string) =>
  [...container.querySelectorAll<HTMLElement>("[role=menuitemradio]")].find((entry) => entry.textContent === text) as HTMLElement;
const setState = (patch: Partial<EditorStore>) => act(() => kit.store.setState(patch));

beforeEach(renderToolbar);
afterEach(unmount);

describe("FloatingToolbar", () => {
  it("shows every button in order with its title, tooltip and accessible label", () => {
    expect(toolbar().getAttribute("aria-label")).toBe("Editing tools");
    const shown = items().map((item) => [item.getAttribute("aria-label"), item.title, item.dataset.tooltip]);
    const same = (text: string) => [text, text, text];
    expect(shown).toEqual([
      same("Undo (Ctrl+Z)"),
      same("Redo (Ctrl+Y)"),
      same("Reset document"),
      same("Delete selected (Del)"),
      same("Select & Move (V)"),
      same("Crop image (C)"),
      same("Pen / Freehand (P)"),
      same("Straight line (L)"),
      same("Arrow (A)"),
      ["Shapes (Rectangle / Circle)", "Shapes (Rectangle / Circle)", "Shapes"],
      same("Add text (T)"),
      same("Speech bubble / Comment (B)"),
      ["Numbered step, next number 1", "Numbered step (1) — click to place", "Numbered step (1)"],
      same("Highlighter (H)"),
      same("Extract text (OCR)"),
      ["OCR blur redact", "OCR blur redact", "OCR blur"],
      ["OCR blackout redact", "OCR blackout redact", "OCR blackout"],
      ["OCR noise redact", "OCR noise redact", "OCR noise"],
    ]);
    expect(pressedLabels(toolbar())).toEqual(["Select & Move (V)"]);
  });

  it.each([
    ["Crop image (C)", "crop"],
    ["Pen / Freehand (P)", "pen"],
    ["Straight line (L)", "line"],
    ["Arrow (A)", "arrow"],
    ["Add text (T)", "text"],
    ["Speech bubble / Comment (B)", "callout"],
    ["Numbered step, next number 1", "step"],
    ["Highlighter (H)", "highlight"],
    ["Select & Move (V)", "select"],
  ])("%s picks the %s tool and is the one marked", (label, tool) => {
    if (tool === "select") setState({ activeTool: "pen" });
    click(byLabel(label));
    expect(kit.store.getState().activeTool).toBe(tool);
    expect(pressedLabels(toolbar())).toEqual([label]);
  });

  it("runs undo, redo, delete and reset, and no letter key picks a tool", () => {
    const rect = kit.layers.createRectLayer({ x: 10, y: 10, width: 50, height: 40 }, "#ef4444", 3, "transparent");
    if (!rect.ok) throw new Error(rect.error.key);
    act(() => kit.store.getState().addLayer(rect.data));
    click(byLabel("Delete selected (Del)"));
    expect(kit.store.getState().layers).toHaveLength(0);
    click(byLabel("Undo (Ctrl+Z)"));
    expect(kit.store.getState().layers).toHaveLength(1);
    click(byLabel("Redo (Ctrl+Y)"));
    expect(kit.store.getState().layers).toHaveLength(0);
    for (const letter of ["v", "c", "p", "l", "a", "t", "b", "h"]) pressKey(byLabel("Select & Move (V)"), letter);
    expect(kit.store.getState().activeTool).toBe("select");
    click(byLabel("Reset document"));
    expect(kit.store.getState().imageDataUrl).toBeNull();
    // With nothing left to undo or redo the buttons change nothing and stay enabled.
    click(byLabel("Undo (Ctrl+Z)"));
    expect(kit.store.getState().statusMessage).toBeNull();
    expect(items().slice(0, 4).every((item) => !item.disabled)).toBe(true);
  });

  it("shows step 120 in the texts and 99 in the icon, and resets the counter only while the step tool is active", () => {
    expect(() => byLabel("Reset step counter to 1")).toThrow();
    setState({ stepCounter: 120, activeTool: "step" });
    const step = byLabel("Numbered step, next number 120");
    expect(step.title).toBe("Numbered step (120) — click to place");
    expect(step.dataset.tooltip).toBe("Numbered step (120)");
    expect(step.textContent).toBe("99");
    const reset = byLabel("Reset step counter to 1");
    expect([reset.title, reset.dataset.tooltip]).toEqual(["Reset step counter to 1", "Reset step counter"]);
    click(reset);
    expect(kit.store.getState().stepCounter).toBe(1);
    expect(kit.store.getState().statusMessage).toEqual({ key: "status.step_counter_reset_to_1" });
    expect(byLabel("Numbered step, next number 1").textContent).toBe("1");
    setState({ activeTool: "pen" });
    expect(() => byLabel("Reset step counter to 1")).toThrow();
  });

  it.each([
    ["blur", "OCR blur redact"],
    ["blackout", "OCR blackout redact"],
    ["noise", "OCR noise redact"],
  ] as const)("the %s redaction button starts that redaction tool, and waits while OCR runs", (mode, label) => {
    click(byLabel(label));
    expect(kit.store.getState()).toMatchObject({ activeTool: mode, redactionMode: mode });
    expect(scans).toEqual([mode]);
    expect(pressedLabels(toolbar())).toEqual([label]);
    setState({ ocrScanning: true });
    expect((byLabel(label) as HTMLButtonElement).disabled).toBe(true);
  });
});

describe("the extract-text button", () => {
  const extract = () => byLabel("Extract text (OCR)") as HTMLButtonElement;

  // The recognition feature adds these actions to the store; a recording double stands in here.
  function withRecognition() {
    const calls: string[] = [];
    setState({
      runOcrForCopy: async () => void calls.push("run"),
      setOcrPanelOpen: (open: boolean) => {
        calls.push(`panel ${open}`);
        kit.store.setState({ ocrPanelOpen: open });
      },
    } as never);
    return calls;
  }

  it("recognises the image, or reopens the panel of a finished recognition with the select tool", () => {
    const calls = withRecognition();
    expect(extract().disabled).toBe(false);
    expect(extract().getAttribute("aria-pressed")).toBe("false");
    click(extract());
    expect(calls).toEqual(["run"]);
    setState({ ocrResult: { text: "", tokens: [], imageFingerprint: "" }, activeTool: "pen" });
    expect(extract().getAttribute("aria-pressed")).toBe("true");
    click(extract());
    expect(calls).toEqual(["run", "panel true"]);
    expect(kit.store.getState().activeTool).toBe("select");
    click(extract());
    expect(calls).toEqual(["run", "panel true", "run"]);
  });

  it.each([
    ["while OCR runs", { ocrScanning: true }],
    ["without an image", { imageDataUrl: null }],
  ] as [string, Partial<EditorStore>][])("is disabled %s", (_, patch) => {
    withRecognition();
    setState(patch);
    expect(extract().disabled).toBe(true);
  });
});

describe("the shapes drop-down", () => {
  it("selects the rectangle on press unless a shape tool is active, and toggles the menu", () => {
    click(shapesButton());
    expect(kit.store.getState().activeTool).toBe("rect");
    expect(menu()).not.toBeNull();
    expect(shapesButton().getAttribute("aria-expanded")).toBe("true");
    click(shapesButton());
    expect(menu()).toBeNull();
    setState({ activeTool: "circle" });
    click(shapesButton());
    expect(kit.store.getState().activeTool).toBe("circle");
    expect(menu()).not.toBeNull();
  });

  it.each([
    ["Rectangle (outline)", "rect", "transparent"],
    ["Rectangle (filled)", "rect", "filled"],
    ["Circle (outline)", "circle", "transparent"],
    ["Circle (filled)", "circle", "filled"],
  ])("choosing %s sets the tool and fill mode, closes, and marks it", (label, tool, fillMode) => {
    click(shapesButton());
    click(menuEntry(label));
    expect(kit.store.getState()).toMatchObject({ activeTool: tool, activeShapeFillMode: fillMode });
    expect(menu()).toBeNull();
    expect(shapesButton().getAttribute("aria-pressed")).toBe("true");
    const variant = `${tool === "rect" ? "rect" : "circle"}-${fillMode === "filled" ? "filled" : "outline"}`;
    expect(shapesButton().querySelector("[data-shape-variant]")?.getAttribute("data-shape-variant")).toBe(variant);
    click(shapesButton());
    const checked = [...container.querySelectorAll("[role=menuitemradio][aria-checked=true]")].map((entry) => entry.textContent);
    expect(checked).toEqual([label]);
  });

  it("closes when a press lands elsewhere or the focus moves on", () => {
    click(shapesButton());
    act(() => document.body.dispatchEvent(new Event("pointerdown", { bubbles: true })));
    expect(menu()).toBeNull();
    click(shapesButton());
    act(() => (menu()?.querySelector("button") as HTMLElement).dispatchEvent(new Event("pointerdown", { bubbles: true })));
    expect(menu()).not.toBeNull();
    act(() => byLabel("Add text (T)").focus());
    expect(menu()).toBeNull();
  });

  it("pictures the rectangle outline and marks no entry while another tool is active", () => {
    setState({ activeShapeFillMode: "filled" });
    expect(shapesButton().getAttribute("aria-pressed")).toBe("false");
    expect(shapesButton().querySelector("[data-shape-variant]")?.getAttribute("data-shape-variant")).toBe("rect-outline");
    moveMouse(document.body, shapesButton());
    expect(container.querySelectorAll("[role=menuitemradio][aria-checked=true]")).toHaveLength(0);
  });

  describe("on hover", () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());

    it("opens, stays while the pointer moves into the menu, and closes 280 ms after it leaves both", () => {
      moveMouse(document.body, shapesButton());
      expect(menu()).not.toBeNull();
      expect(kit.store.getState().activeTool).toBe("select");
      moveMouse(shapesButton(), menu() as HTMLElement);
      act(() => vi.advanceTimersByTime(1000));
      expect(menu()).not.toBeNull();
      moveMouse(menu() as HTMLElement, document.body);
      act(() => vi.advanceTimersByTime(279));
      expect(menu()).not.toBeNull();
      act(() => vi.advanceTimersByTime(1));
      expect(menu()).toBeNull();
    });

    it("cancels the closing when the pointer comes back in time", () => {
      moveMouse(document.body, shapesButton());
      moveMouse(shapesButton(), document.body);
      act(() => vi.advanceTimersByTime(200));
      moveMouse(document.body, shapesButton());
      act(() => vi.advanceTimersByTime(1000));
      expect(menu()).not.toBeNull();
    });
  });
});

describe("keyboard use", () => {
  it("has one tab stop and moves along the enabled buttons with the arrow keys, Home and End", () => {
    const tabStops = () => items().filter((item) => item.tabIndex === 0);
    expect(tabStops().map((item) => item.getAttribute("aria-label"))).toEqual(["Undo (Ctrl+Z)"]);
    act(() => items()[0]?.focus());
    pressKey(document.activeElement as Element, "ArrowLeft");
    // Extract text is disabled here, so the last enabled button is noise redaction.
    expect(document.activeElement?.getAttribute("aria-label")).toBe("OCR noise redact");
    pressKey(document.activeElement as Element, "Home");
    pressKey(document.activeElement as Element, "ArrowRight");
    expect(document.activeElement?.getAttribute("aria-label")).toBe("Redo (Ctrl+Y)");
    expect(tabStops().map((item) => item.getAttribute("aria-label"))).toEqual(["Redo (Ctrl+Y)"]);
  });

  it("opens the shapes menu with ArrowDown, walks it, chooses with Enter and closes with Escape", () => {
    act(() => shapesButton().focus());
    pressKey(shapesButton(), "ArrowDown");
    expect(document.activeElement?.textContent).toBe("Rectangle (outline)");
    pressKey(document.activeElement as Element, "ArrowUp");
    expect(document.activeElement?.textContent).toBe("Circle (filled)");
    pressKey(document.activeElement as Element, "Escape");
    expect(menu()).toBeNull();
    expect(document.activeElement).toBe(shapesButton());
    pressKey(shapesButton(), "ArrowDown");
    pressKey(document.activeElement as Element, "End");
    pressKey(document.activeElement as Element, "ArrowUp");
    // Enter on a button arrives as a click without pointer detail.
    act(() => (document.activeElement as HTMLElement).dispatchEvent(new MouseEvent("click", { bubbles: true, detail: 0 })));
    expect(kit.store.getState()).toMatchObject({ activeTool: "circle", activeShapeFillMode: "transparent" });
    expect(menu()).toBeNull();
    expect(document.activeElement).toBe(shapesButton());
  });

  it("a keyboard press on the shapes button opens the menu on the current entry", () => {
    setState({ activeTool: "rect", activeShapeFillMode: "filled" });
    act(() => shapesButton().dispatchEvent(new MouseEvent("click", { bubbles: true, detail: 0 })));
    expect(document.activeElement?.textContent).toBe("Rectangle (filled)");
  });
});
