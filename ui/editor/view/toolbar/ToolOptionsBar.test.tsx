// @vitest-environment jsdom
import { act } from "react";
import { createTestKit, fakeImage, type TestKit } from "../../store/editorStoreTestKit";
import type { EditorTool } from "../../store/editorTypes";
import { ToolOptionsBar } from "./ToolOptionsBar";
import { byLabel, choose, click, pressedLabels, renderInto, unmount } from "./toolbarTestDom";

let container: HTMLElement;
let kit: TestKit;

beforeEach(() => {
  kit = createTestKit();
  container = renderInto(<ToolOptionsBar store={kit.store} />);
});
afterEach(unmount);

const useTool = (tool: EditorTool) => act(() => kit.store.getState().setActiveTool(tool));
const labels = (selector: string) => [...container.querySelectorAll(selector)].map((element) => element.getAttribute("aria-label"));
const bar = () => container.querySelector(".qf-tool-options");

/** Adds a layer of `kind` through the store; it is selected, so tool settings restyle it. */
function addSelected(kind: "rect" | "text" | "step") {
  const state = kit.store.getState();
  if (kind === "step") {
    act(() => state.placeStepAt(20, 20));
  } else {
    const created =
      kind === "rect"
        ? kit.layers.createRectLayer({ x: 10, y: 10, width: 50, height: 40 }, "#ef4444", 3, "transparent")
        : kit.layers.createTextLayer({ x: 10, y: 10, width: 200, height: 36 }, "Text", "#ef4444", 24, "Inter, system-ui, sans-serif", "bold", "normal", "left");
    if (!created.ok) throw new Error(created.error.key);
    act(() => state.addLayer(created.data));
  }
  const id = kit.store.getState().selectedLayerId;
  return () => kit.store.getState().layers.find((layer) => layer.id === id);
}

describe("ToolOptionsBar", () => {
  const NONE = null;
  const STROKES = { typography: false, colours: true, widths: true };
  const STEP = { typography: false, colours: true, widths: false };
  const TEXT = { typography: true, colours: true, widths: false };

  it.each([
    ["select", NONE],
    ["crop", NONE],
    ["blur", NONE],
    ["blackout", NONE],
    ["noise", NONE],
    ["pen", STROKES],
    ["line", STROKES],
    ["arrow", STROKES],
    ["rect", STROKES],
    ["circle", STROKES],
    ["highlight", STROKES],
    ["step", STEP],
    ["text", TEXT],
    ["callout", TEXT],
  ] as const)("for the %s tool shows %o", async (tool, expected) => {
    if (tool === "crop") await kit.store.getState().loadImageDataUrl(fakeImage(400, 300));
    useTool(tool);
    expect(kit.store.getState().activeTool).toBe(tool);
    if (expected === NONE) {
      expect(bar()).toBeNull();
      return;
    }
    expect({
      typography: container.querySelector("select") !== null,
      colours: container.querySelectorAll(".qf-swatch").length === 8,
      widths: container.querySelectorAll(".qf-width-button").length === 3,
    }).toEqual(expected);
  });

  it("offers the eight colours with their tooltips, marks the active one and restyles the selected layer", () => {
    useTool("rect");
    const swatches = [...container.querySelectorAll<HTMLElement>(".qf-swatch")];
    expect(swatches.map((swatch) => [swatch.title, swatch.dataset.tooltip])).toEqual(
      ["Red", "Orange", "Yellow", "Green", "Blue", "Purple", "Black", "White"].map((name) => [`Color: ${name}`, `Color: ${name}`]),
    );
    expect(labels(".qf-swatch[aria-pressed=true]")).toEqual(["Color: Red"]);
    const rect = addSelected("rect");
    click(byLabel("Color: Blue"));
    expect(kit.store.getState().activeColor).toBe("#3b82f6");
    expect(rect()?.stroke).toBe("#3b82f6");
    expect(labels(".qf-swatch[aria-pressed=true]")).toEqual(["Color: Blue"]);
  });

  it("gives a selected step the colour as outline and fill", () => {
    useTool("step");
    const step = addSelected("step");
    click(byLabel("Color: Green"));
    expect(step()).toMatchObject({ stroke: "#22c55e", fill: "#22c55e" });
  });

  it("previews the widths as bars in the active colour, marks none at the start width and sets the chosen one", () => {
    useTool("pen");
    const widths = [...container.querySelectorAll<HTMLElement>(".qf-width-button")];
    expect(widths.map((button) => button.title)).toEqual(["Thickness: Thin", "Thickness: Medium", "Thickness: Thick"]);
    const bars = () => [...container.querySelectorAll<HTMLElement>(".qf-width-bar")].map((bar) => [bar.style.height, bar.style.backgroundColor]);
    expect(bars()).toEqual([
      ["2px", "rgb(239, 68, 68)"],
      ["4px", "rgb(239, 68, 68)"],
      ["6px", "rgb(239, 68, 68)"],
    ]);
    expect(pressedLabels(container).filter((label) => label?.startsWith("Thickness"))).toEqual([]);
    const rect = addSelected("rect");
    click(byLabel("Thickness: Thick"));
    expect(kit.store.getState().activeStrokeWidth).toBe(8);
    expect(rect()?.strokeWidth).toBe(8);
    expect(labels(".qf-width-button[aria-pressed=true]")).toEqual(["Thickness: Thick"]);
    click(byLabel("Color: Black"));
    expect(bars().map(([, colour]) => colour)).toEqual(["rgb(17, 24, 39)", "rgb(17, 24, 39)", "rgb(17, 24, 39)"]);
  });

  it("sets the typography of text and restyles the selected text layer", () => {
    useTool("text");
    const text = addSelected("text");
    const family = byLabel("Font family") as HTMLSelectElement;
    const size = byLabel("Font size") as HTMLSelectElement;
    expect([...family.options].map((option) => option.text)).toEqual([
      "Inter (System)",
      "Arial",
      "Roboto",
      "Segoe UI",
      "Georgia",
      "Times New Roman",
      "Courier New",
      "Comic Sans",
      "Impact",
    ]);
    expect([...size.options].map((option) => option.text)).toEqual(["14px", "18px", "24px", "32px", "40px", "48px", "64px"]);
    expect([family.value, size.value]).toEqual(["Inter, system-ui, sans-serif", "24"]);
    expect(pressedLabels(container).filter((label) => !label?.startsWith("Color"))).toEqual(["Bold", "Align Left"]);

    choose(family, "Georgia, serif");
    choose(size, "48");
    click(byLabel("Bold"));
    click(byLabel("Italic"));
    click(byLabel("Align Right"));
    expect(kit.store.getState()).toMatchObject({
      activeFontFamily: "Georgia, serif",
      activeFontSize: 48,
      activeFontWeight: "normal",
      activeFontStyle: "italic",
      activeTextAlign: "right",
    });
    expect(text()).toMatchObject({ fontFamily: "Georgia, serif", fontSize: 48, fontWeight: "normal", fontStyle: "italic", textAlign: "right" });
    expect(pressedLabels(container).filter((label) => !label?.startsWith("Color"))).toEqual(["Italic", "Align Right"]);
    click(byLabel("Bold"));
    click(byLabel("Italic"));
    click(byLabel("Align Center"));
    expect(kit.store.getState()).toMatchObject({ activeFontWeight: "bold", activeFontStyle: "normal", activeTextAlign: "center" });
  });
});
