// @vitest-environment jsdom
import { act } from "react";
import { ok } from "../../../services/result";
import { DEFAULT_FRAME_STYLE } from "../../model/frameStyle";
import { createPresetService } from "../../model/presetService";
import type { StylePreset } from "../../model/stylePresets";
import { createTestKit, fakeImage, type TestKit } from "../../store/editorStoreTestKit";
import type { EditorStoreDeps } from "../../store/ports";
import { buttonByText, changeValue, chooseFiles, click, find, pressKey, renderInto, type Rendered } from "./panelTestDom";
import { RightSidebar } from "./RightSidebar";

let view: Rendered;
afterEach(() => view.unmount());

function renderSidebar(overrides: Partial<EditorStoreDeps> = {}): TestKit {
  const kit = createTestKit(overrides);
  view = renderInto(<RightSidebar store={kit.store} />);
  return kit;
}

const all = <T extends Element>(selector: string) => [...view.container.querySelectorAll<T>(selector)];
const chipTexts = (selector: string) => all(`${selector} .qf-chip`).map((chip) => chip.textContent);
const pressedChip = (selector: string) => all(`${selector} .qf-chip[aria-pressed=true]`).map((chip) => chip.textContent);
const style = (kit: TestKit) => kit.store.getState().frameStyle;

/** The slider with this label, and the value written beside it. */
function slider(label: string): { input: HTMLInputElement; shown: string | null } {
  const field = all(".qf-range-field").find((candidate) => candidate.querySelector("label")?.textContent === label);
  if (field === undefined) throw new Error(`no slider "${label}"`);
  return { input: find<HTMLInputElement>(field, "input"), shown: find(field, "output").textContent };
}

/** Stores user presets the way the settings screen would, behind the sidebar's back. */
function storeUserPresets(kit: TestKit, count: number): void {
  let clock = 1_000;
  const service = createPresetService({ storage: kit.storage, now: () => (clock += 1) });
  let presets: readonly StylePreset[] = service.list();
  for (let i = 1; i <= count; i += 1) {
    const saved = service.save(`Mine ${i}`, DEFAULT_FRAME_STYLE, presets);
    if (!saved.ok) throw new Error(saved.error.key);
    presets = saved.data;
  }
}

describe("presets", () => {
  it("reloads the stored presets when shown and offers built-ins then user presets newest first as chips", () => {
    const kit = createTestKit();
    storeUserPresets(kit, 2);
    expect(kit.store.getState().presets).toEqual([]);
    view = renderInto(<RightSidebar store={kit.store} />);
    expect(chipTexts(".qf-preset-chips")).toEqual(["Raw", "Clean", "Social post", "Social stories", "Mine 2", "Mine 1"]);
    click(buttonByText(view.container, "Social post"));
    expect(kit.store.getState().activePresetId).toBe("builtin_social_post");
    expect(pressedChip(".qf-preset-chips")).toEqual(["Social post"]);
    expect(style(kit).aspectRatio).toBe("1:1");
  });

  it.each([
    [6, "buttons"],
    [7, "select"],
  ])("with %i user presets the picker is %s", (count, variant) => {
    const kit = createTestKit();
    storeUserPresets(kit, count);
    view = renderInto(<RightSidebar store={kit.store} />);
    expect(view.container.querySelector(".qf-preset-chips") !== null).toBe(variant === "buttons");
    const select = view.container.querySelector<HTMLSelectElement>(".qf-sidebar-select");
    expect(select !== null).toBe(variant === "select");
    if (select === null) return;
    expect(select.options[0]?.textContent).toBe("Choose preset…");
    expect(select.value).toBe("");
    expect(select.getAttribute("aria-labelledby")).toBe(find(view.container, ".qf-sidebar-heading").id);
    const newest = [...select.options].find((option) => option.textContent === `Mine ${count}`);
    changeValue(select, newest?.value ?? "");
    expect(kit.store.getState().activePresetId).toBe(newest?.value);
    expect(select.value).toBe(newest?.value);
  });

  it("saves under the typed name on Enter, and closes and clears the field", () => {
    const kit = renderSidebar();
    click(buttonByText(view.container, "+ Save current"));
    const field = find<HTMLInputElement>(view.container, ".qf-preset-save input");
    expect(field.placeholder).toBe("Preset name");
    expect(document.activeElement).toBe(field);
    changeValue(field, "Dark frame");
    pressKey(field, "Enter");
    expect(kit.store.getState().presets.map((preset) => preset.name)).toEqual(["Dark frame"]);
    expect(kit.store.getState().statusMessage).toEqual({ key: "status.preset_saved_name", params: { name: "Dark frame" } });
    expect(view.container.querySelector(".qf-preset-save input")).toBeNull();
    click(buttonByText(view.container, "+ Save current"));
    expect(find<HTMLInputElement>(view.container, ".qf-preset-save input").value).toBe("");
  });

  it("Escape closes without saving; an empty field saves as My preset through the Save button", () => {
    const kit = renderSidebar();
    click(buttonByText(view.container, "+ Save current"));
    changeValue(find<HTMLInputElement>(view.container, ".qf-preset-save input"), "Never kept");
    pressKey(find<HTMLInputElement>(view.container, ".qf-preset-save input"), "Escape");
    expect(view.container.querySelector(".qf-preset-save input")).toBeNull();
    expect(kit.store.getState().presets).toEqual([]);

    click(buttonByText(view.container, "+ Save current"));
    expect(find<HTMLInputElement>(view.container, ".qf-preset-save input").value).toBe("");
    click(buttonByText(view.container, "Save"));
    expect(kit.store.getState().presets.map((preset) => preset.name)).toEqual(["My preset"]);
    expect(chipTexts(".qf-preset-chips").at(-1)).toBe("My preset");
    expect(pressedChip(".qf-preset-chips")).toEqual(["My preset"]);
  });
});

describe("spacing and style sliders", () => {
  it("write each value change to the style and show it with its unit", () => {
    const kit = renderSidebar();
    changeValue(slider("Padding").input, "64");
    changeValue(slider("Inset").input, "12");
    changeValue(slider("Border radius").input, "20");
    changeValue(slider("Shadow").input, "30");
    expect(style(kit)).toMatchObject({ paddingPx: 64, insetPercent: 12, borderRadiusPx: 20, shadowPercent: 30 });
    expect(["Padding", "Inset", "Border radius", "Shadow"].map((label) => slider(label).shown)).toEqual(["64px", "12%", "20px", "30%"]);
  });

  it("make one drag one undo step: the values passed through preview, the release commits", () => {
    const kit = renderSidebar();
    const before = kit.store.getState().history;
    const padding = slider("Padding").input;
    for (const value of ["20", "35", "50", "64"]) changeValue(padding, value);
    expect(style(kit).paddingPx).toBe(64);
    expect(slider("Padding").shown).toBe("64px");
    expect(kit.store.getState().history).toBe(before);

    act(() => void padding.dispatchEvent(new Event("change", { bubbles: true })));
    expect(kit.store.getState().history.past).toHaveLength(before.past.length + 1);
    act(() => kit.store.getState().undo());
    expect(style(kit).paddingPx).toBe(DEFAULT_FRAME_STYLE.paddingPx);
  });

  it("keep and show values past the slider's end without writing them back", () => {
    const kit = createTestKit();
    kit.store.getState().setFramePadding(180);
    kit.store.getState().setBorderRadius(60);
    const depth = kit.store.getState().history.past.length;
    view = renderInto(<RightSidebar store={kit.store} />);
    expect(slider("Padding").shown).toBe("180px");
    expect(slider("Padding").input.max).toBe("120");
    expect(slider("Border radius").shown).toBe("60px");
    expect(slider("Border radius").input.max).toBe("48");
    expect(style(kit)).toMatchObject({ paddingPx: 180, borderRadiusPx: 60 });
    expect(kit.store.getState().history.past.length).toBe(depth);
  });

  it("toggles balanced spacing with its switch", () => {
    const kit = renderSidebar();
    const toggle = buttonByText(view.container, "Balance spacing");
    expect(toggle.getAttribute("role")).toBe("switch");
    expect(toggle.getAttribute("aria-checked")).toBe("true");
    click(toggle);
    expect(style(kit).balanceSpacing).toBe(false);
    expect(toggle.getAttribute("aria-checked")).toBe("false");
  });
});

describe("background", () => {
  const swatch = (id: string) => find<HTMLButtonElement>(view.container, `.qf-swatch[data-background="${id}"]`);

  it("offers ten swatches titled with their ids, the current one marked", () => {
    renderSidebar();
    expect(all<HTMLButtonElement>(".qf-swatch").map((element) => element.title)).toEqual([
      "desktop", "cool", "nice", "morning", "bright", "love", "rain", "sky", "none", "custom",
    ]);
    expect(swatch("desktop").getAttribute("aria-pressed")).toBe("true");
    expect(swatch("none").style.background).toBe("rgb(243, 243, 245)");
    expect(swatch("custom").style.background).toBe("rgb(34, 34, 34)");
  });

  it("sets a gradient, then custom with the fallback colour, and the picker changes the custom colour", () => {
    const kit = renderSidebar();
    click(swatch("cool"));
    expect(style(kit)).toMatchObject({ backgroundId: "cool", customBackground: null });
    expect(view.container.querySelector(".qf-colour-input")).toBeNull();

    click(swatch("custom"));
    expect(style(kit)).toMatchObject({ backgroundId: "custom", customBackground: "#222222" });
    const picker = find<HTMLInputElement>(view.container, ".qf-colour-input");
    expect(picker.value).toBe("#222222");
    changeValue(picker, "#10b981");
    expect(style(kit).customBackground).toBe("#10b981");
    expect(swatch("custom").style.background).toBe("rgb(16, 185, 129)");
    // Pressing custom again keeps the colour chosen.
    click(swatch("custom"));
    expect(style(kit).customBackground).toBe("#10b981");
  });

  it("starts the picker from the fallback when the custom background is no # colour", () => {
    const kit = createTestKit();
    kit.store.getState().setBackground("custom", "linear-gradient(90deg, red, blue)");
    view = renderInto(<RightSidebar store={kit.store} />);
    expect(find<HTMLInputElement>(view.container, ".qf-colour-input").value).toBe("#222222");
    expect(style(kit).customBackground).toBe("linear-gradient(90deg, red, blue)");
  });
});

describe("canvas ratio, image and watermark", () => {
  it("offers Auto then the ratios in order and marks the active one", () => {
    const kit = renderSidebar();
    expect(chipTexts(".qf-ratio-chips")).toEqual(["Auto", "1:1", "4:5", "1.91:1", "9:16", "4:3", "3:2", "16:9"]);
    expect(pressedChip(".qf-ratio-chips")).toEqual(["Auto"]);
    click(buttonByText(view.container, "1.91:1"));
    expect(style(kit).aspectRatio).toBe("social");
    expect(pressedChip(".qf-ratio-chips")).toEqual(["1.91:1"]);
  });

  it("opens the chosen image file through the import", async () => {
    const imported: File[] = [];
    const kit = renderSidebar({
      prepareImportedImageFile: async (file) => {
        if (file !== null && file !== undefined) imported.push(file);
        return ok(fakeImage(40, 30));
      },
    });
    const input = find<HTMLInputElement>(view.container, ".qf-file-input");
    expect(input.accept).toBe(".png,.jpg,.jpeg,.bmp,.webp");
    expect(buttonByText(view.container, "Select image")).toBeTruthy();
    const file = new File(["x"], "shot.webp", { type: "image/webp" });
    chooseFiles(input, [file]);
    await vi.waitFor(() => expect(kit.store.getState().imageNaturalWidth).toBe(40));
    expect(imported).toEqual([file]);
  });

  it("shows the watermark fields only while the switch is on, and clears the image", async () => {
    const kit = renderSidebar({ prepareImportedImageFile: async () => ok(fakeImage(8, 8, "mark")) });
    expect(view.container.querySelector(".qf-watermark-fields")).toBeNull();
    click(buttonByText(view.container, "Show watermark"));
    expect(style(kit).showWatermark).toBe(true);

    const text = find<HTMLInputElement>(view.container, ".qf-watermark-fields input[type=text]");
    expect(text.placeholder).toBe("Your watermark");
    expect(text.value).toBe("Quillframe");
    changeValue(text, "© Ada");
    expect(style(kit).watermarkText).toBe("© Ada");
    expect(all(".qf-watermark-image")).toHaveLength(0);

    const inputs = all<HTMLInputElement>(".qf-file-input");
    chooseFiles(inputs[inputs.length - 1] as HTMLInputElement, [new File(["x"], "mark.png", { type: "image/png" })]);
    await vi.waitFor(() => expect(style(kit).watermarkImageDataUrl).toBe(fakeImage(8, 8, "mark")));
    click(buttonByText(view.container, "Clear image"));
    expect(style(kit).watermarkImageDataUrl).toBeNull();
    expect(view.container.textContent).not.toContain("Clear image");
  });
});

describe("redaction", () => {
  const modeButtons = () => all<HTMLButtonElement>(".qf-redaction-modes button");

  it("shows the findings and starts the redaction tool with each style", () => {
    const kit = renderSidebar();
    expect(find(view.container, ".qf-sidebar-count").textContent).toBe("0 found");
    expect(modeButtons().map((button) => button.textContent)).toEqual(["Blur", "Black", "Noise"]);
    click(buttonByText(view.container, "Black"));
    expect(kit.store.getState()).toMatchObject({ activeTool: "blackout", redactionMode: "blackout" });
    expect(buttonByText(view.container, "Black").getAttribute("aria-pressed")).toBe("true");
    act(() => kit.store.setState({ emailHits: 4 }));
    expect(find(view.container, ".qf-sidebar-count").textContent).toBe("4 found");
  });

  it("places a manual box in the current mode, and offers Stop OCR while OCR runs", () => {
    const kit = renderSidebar();
    kit.store.getState().setRedactionMode("blackout");
    click(buttonByText(view.container, "Manual redact"));
    const [placed] = kit.store.getState().layers;
    expect(placed).toMatchObject({ type: "blackout", name: "manual-blackout", fill: "#000000" });
    expect(kit.store.getState()).toMatchObject({ selectedLayerId: placed?.id, activeTool: "blackout" });

    const calls: string[] = [];
    act(() => kit.store.setState({ ocrScanning: true }));
    expect(modeButtons().every((button) => button.disabled)).toBe(true);
    expect(view.container.textContent).not.toContain("Manual redact");
    const stop = buttonByText(view.container, "Stop OCR");
    expect(stop.classList.contains("ocrStopButton")).toBe(true);
    expect(stop.disabled).toBe(false);
    act(() => kit.store.setState({ stopOcrScan: () => calls.push("stop") } as never));
    click(stop);
    expect(calls).toEqual(["stop"]);
    expect(find(view.container, ".qf-sidebar-hint").textContent).toBe(
      "Runs OCR (and AI when enabled), then applies redaction boxes in one pass.",
    );
  });
});
