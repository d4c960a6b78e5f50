import { describe, expect, it } from "vitest";
import { fail, ok } from "../../services/result";
import { DEFAULT_FRAME_STYLE } from "../model/frameStyle";
import { createMemoryStorage } from "../model/keyValueStorage";
import { ACTIVE_STYLE_STORAGE_KEY, PRESETS_STORAGE_KEY } from "../model/presetService";
import { createTestKit } from "./editorStoreTestKit";

const storedSession = (kit: ReturnType<typeof createTestKit>) =>
  JSON.parse(kit.storage.getItem(ACTIVE_STYLE_STORAGE_KEY) ?? "null");

describe("frame-style actions", () => {
  it("a change drops the active preset, stores the session and is one undo step", () => {
    const kit = createTestKit();
    kit.store.getState().applyPreset("builtin_clean");
    const before = kit.store.getState().history.past.length;
    kit.store.getState().setFramePadding(250);
    expect(kit.store.getState()).toMatchObject({ activePresetId: null, frameStyle: { paddingPx: 200 }, statusMessage: null });
    expect(kit.store.getState().history.past).toHaveLength(before + 1);
    expect(storedSession(kit)).toMatchObject({ activePresetId: null, frameStyle: { paddingPx: 200 } });
  });

  it.each(["setFramePadding", "setFrameInset", "setBorderRadius", "setShadow"] as const)(
    "a %s drag previews its values and records the one it ends on as one undo step",
    (action) => {
      const kit = createTestKit();
      kit.store.getState().setFramePadding(8);
      const before = kit.store.getState();
      const stored = kit.storage.getItem(ACTIVE_STYLE_STORAGE_KEY);
      for (const value of [9, 12, 15, 20, 24]) kit.store.getState()[action](value, { skipHistory: true });
      expect(kit.store.getState().history).toBe(before.history);
      expect(kit.storage.getItem(ACTIVE_STYLE_STORAGE_KEY)).toBe(stored);
      kit.store.getState()[action](24);
      const after = kit.store.getState();
      expect(after.history.past).toHaveLength(before.history.past.length + 1);
      expect(after.frameStyle).not.toEqual(before.frameStyle);
      expect(kit.storage.getItem(ACTIVE_STYLE_STORAGE_KEY)).not.toBe(stored);

      kit.store.getState().undo();
      expect(kit.store.getState().frameStyle).toEqual(before.frameStyle);
    },
  );

  it("a drag that ends where it began records no undo step", () => {
    const kit = createTestKit();
    kit.store.getState().setShadow(30);
    const history = kit.store.getState().history;
    kit.store.getState().setShadow(50, { skipHistory: true });
    kit.store.getState().setShadow(30, { skipHistory: true });
    kit.store.getState().setShadow(30);
    expect(kit.store.getState().history).toBe(history);
  });

  it.each([
    ["setFramePadding", NaN, { key: "errors.padding_must_be_a_finite_number" }],
    ["setFrameInset", Infinity, { key: "errors.inset_must_be_a_finite_number" }],
    ["setBackground", "custom", { key: "errors.custom_background_requires_a_css_color_or_gradie" }],
    ["setShadow", NaN, null],
    ["setBorderRadius", NaN, null],
  ] as const)("a refused %s reports only where it should", (action, value, status) => {
    const kit = createTestKit();
    const history = kit.store.getState().history;
    (kit.store.getState()[action] as (v: unknown) => void)(value);
    expect(kit.store.getState()).toMatchObject({ statusMessage: status, history, frameStyle: DEFAULT_FRAME_STYLE });
  });

  it("a watermark image from a file turns the watermark on in a second step", async () => {
    const kit = createTestKit({ prepareImportedImageFile: async () => ok("data:image/png;base64,WM") });
    const before = kit.store.getState().history.past.length;
    await kit.store.getState().importWatermarkImageFile(new File(["x"], "logo.png"));
    expect(kit.store.getState().frameStyle).toMatchObject({ watermarkImageDataUrl: "data:image/png;base64,WM", showWatermark: true });
    expect(kit.store.getState().history.past).toHaveLength(before + 2);
  });

  it("an unreadable watermark file becomes the status", async () => {
    const kit = createTestKit({ prepareImportedImageFile: async () => fail("errors.image_file_is_empty") });
    await kit.store.getState().importWatermarkImageFile(new File([], "empty.png"));
    expect(kit.store.getState()).toMatchObject({ statusMessage: { key: "errors.image_file_is_empty" }, frameStyle: DEFAULT_FRAME_STYLE });
  });
});

describe("preset actions", () => {
  it("saving names the preset, makes it active without an undo step, and deleting it clears it", () => {
    const kit = createTestKit();
    const history = kit.store.getState().history;
    kit.store.getState().setFramePadding(42);
    kit.store.getState().saveCurrentPreset("  Mine ");
    const [preset] = kit.store.getState().presets;
    expect(preset).toMatchObject({ name: "Mine", style: { paddingPx: 42 }, id: "preset_1700000000000_1" });
    expect(kit.store.getState()).toMatchObject({
      activePresetId: preset?.id, statusMessage: { key: "status.preset_saved_name", params: { name: "Mine" } },
    });
    expect(kit.store.getState().history.past).toHaveLength(history.past.length + 1);
    expect(storedSession(kit).activePresetId).toBe(preset?.id);

    kit.store.getState().deletePreset(preset?.id ?? "");
    expect(kit.store.getState()).toMatchObject({ presets: [], activePresetId: null, statusMessage: { key: "status.preset_deleted" } });
    expect(storedSession(kit).activePresetId).toBeNull();
  });

  it.each([
    ["saving without a name", "saveCurrentPreset", " ", "errors.preset_name_is_required"],
    ["applying an unknown preset", "applyPreset", "preset_x", "errors.preset_not_found"],
    ["deleting a built-in", "deletePreset", "builtin_raw", "errors.built_in_presets_cannot_be_deleted"],
  ] as const)("%s becomes the status", (_, action, argument, key) => {
    const kit = createTestKit();
    kit.store.getState()[action](argument);
    expect(kit.store.getState().statusMessage).toEqual({ key });
  });

  it("applying a preset hands the store a copy of its style", () => {
    const kit = createTestKit();
    kit.store.getState().applyPreset("builtin_social_stories");
    expect(kit.store.getState().frameStyle).toMatchObject({ aspectRatio: "story", paddingPx: 24 });
    expect(kit.store.getState().activePresetId).toBe("builtin_social_stories");
  });

  it("starts from the stored session and refreshes presets from storage", () => {
    const storage = createMemoryStorage({
      [ACTIVE_STYLE_STORAGE_KEY]: JSON.stringify({ activePresetId: "gone", frameStyle: { paddingPx: 7 } }),
    });
    const kit = createTestKit({ storage });
    expect(kit.store.getState()).toMatchObject({ activePresetId: null, frameStyle: { paddingPx: 7 }, presets: [] });
    storage.setItem(PRESETS_STORAGE_KEY, JSON.stringify([{ id: "preset_1_1", name: "Later", style: {}, createdAt: 1 }]));
    kit.store.getState().refreshPresets();
    expect(kit.store.getState().presets.map((preset) => preset.name)).toEqual(["Later"]);
  });
});
