import { describe, expect, it } from "vitest";
import { DEFAULT_FRAME_STYLE, type FrameStyle } from "./frameStyle";
import { createMemoryStorage, type KeyValueStorage } from "./keyValueStorage";
import { ACTIVE_STYLE_STORAGE_KEY, PRESETS_STORAGE_KEY, createPresetService } from "./presetService";
import { BUILTIN_PRESETS, getPickerVariant, type StylePreset } from "./stylePresets";

function setup(initial: Record<string, string> = {}, storage: KeyValueStorage = createMemoryStorage(initial)) {
  let clock = 1_000;
  const service = createPresetService({ storage, now: () => (clock += 1) });
  return { storage, service };
}

function saved(result: ReturnType<ReturnType<typeof createPresetService>["save"]>): readonly StylePreset[] {
  if (!result.ok) throw new Error(result.error.key);
  return result.data;
}

const padded = (paddingPx: number): FrameStyle => ({ ...DEFAULT_FRAME_STYLE, paddingPx });

describe("user presets", () => {
  it("saving 'clean' replaces a user preset named 'Clean' and leaves the built-in alone", () => {
    const { service, storage } = setup();
    const first = saved(service.save("Clean", padded(10), []));
    const second = saved(service.save("  clean ", padded(20), first));
    expect(second).toHaveLength(1);
    expect(second[0]).toMatchObject({ name: "clean", style: { paddingPx: 20 }, id: "preset_1002_2", createdAt: 1002 });
    expect(service.list()).toEqual(second);
    expect(service.listBuiltIn().map((preset) => preset.name)).toContain("Clean");
    expect(JSON.parse(storage.getItem(PRESETS_STORAGE_KEY) ?? "null")).toEqual(second);
  });

  it("puts the new preset first, cuts its name to 48 characters and copies the style", () => {
    const { service } = setup();
    const style = padded(5);
    const list = saved(service.save("x".repeat(60), style, saved(service.save("Older", padded(1), []))));
    expect(list.map((preset) => preset.name)).toEqual(["x".repeat(48), "Older"]);
    expect(list[0]?.style).not.toBe(style);
  });

  it.each([
    ["an empty name", () => setup().service.save("   ", padded(1), []), "errors.preset_name_is_required"],
    ["deleting a built-in", () => setup().service.remove("builtin_clean", []), "errors.built_in_presets_cannot_be_deleted"],
    ["deleting an unknown id", () => setup().service.remove("preset_0_0", []), "errors.preset_not_found"],
    ["looking up an unknown id", () => setup().service.getById("preset_0_0", []), "errors.preset_not_found"],
  ])("%s fails", (_, act, key) => {
    expect(act()).toEqual({ ok: false, error: { key } });
  });

  it("a refused write returns the storage's message, or the fallback when it has none", () => {
    const refusing = (error: unknown): KeyValueStorage => ({ getItem: () => null, setItem: () => { throw error; } });
    expect(setup({}, refusing(new Error("Quota exceeded"))).service.save("A", padded(1), [])).toEqual({
      ok: false, error: { key: "Quota exceeded" },
    });
    expect(setup({}, refusing("odd")).service.save("A", padded(1), [])).toEqual({
      ok: false, error: { key: "Failed to persist presets" },
    });
    expect(setup({}, refusing(new Error(""))).service.saveActiveSession(null, padded(1))).toEqual({
      ok: false, error: { key: "Failed to persist active style" },
    });
  });

  it("remove drops the preset and stores the rest", () => {
    const { service } = setup();
    const list = saved(service.save("B", padded(2), saved(service.save("A", padded(1), []))));
    const removed = service.remove(list[1]?.id ?? "", list);
    expect(removed.ok && removed.data.map((preset) => preset.name)).toEqual(["B"]);
    expect(service.list().map((preset) => preset.name)).toEqual(["B"]);
  });

  it.each([
    ["a missing value", undefined],
    ["broken JSON", "[{"],
    ["an object", "{}"],
  ])("list reads %s as no presets", (_, stored) => {
    expect(setup(stored === undefined ? {} : { [PRESETS_STORAGE_KEY]: stored }).service.list()).toEqual([]);
  });

  it("list sorts newest first and skips entries that are no presets", () => {
    const stored = [
      { id: "preset_1_1", name: "Old", style: {}, createdAt: 1 },
      null,
      { id: "preset_3_1", name: "New", style: { paddingPx: 7 }, createdAt: 3 },
      { id: "preset_2_1", name: "No style", createdAt: 2 },
    ];
    const list = setup({ [PRESETS_STORAGE_KEY]: JSON.stringify(stored) }).service.list();
    expect(list.map((preset) => preset.name)).toEqual(["New", "Old"]);
    expect(list[0]?.style).toEqual(padded(7));
  });

  it.each([[4 + 6, "buttons"], [4 + 7, "select"]] as const)("with %d presets in all the picker shows %s", (count, variant) => {
    expect(getPickerVariant(count)).toBe(variant);
  });

  it("lookup prefers built-ins and hands out copies", () => {
    const found = setup().service.getById("builtin_social_post", []);
    expect(found.ok && found.data).toEqual(BUILTIN_PRESETS[2]);
    expect(found.ok && found.data.style).not.toBe(BUILTIN_PRESETS[2]?.style);
  });
});

describe("active style session", () => {
  const session = (value: unknown) => ({ [ACTIVE_STYLE_STORAGE_KEY]: JSON.stringify(value) });

  it.each([
    ["nothing stored", {}, { activePresetId: null, frameStyle: DEFAULT_FRAME_STYLE }],
    ["broken JSON", { [ACTIVE_STYLE_STORAGE_KEY]: "{" }, { activePresetId: null, frameStyle: DEFAULT_FRAME_STYLE }],
    ["a style that is no object", session({ activePresetId: "builtin_raw", frameStyle: 3 }), { activePresetId: null, frameStyle: DEFAULT_FRAME_STYLE }],
    ["a preset that no longer exists", session({ activePresetId: "preset_9_9", frameStyle: { paddingPx: 60 } }),
      { activePresetId: null, frameStyle: padded(60) }],
    ["an existing preset", session({ activePresetId: "builtin_raw", frameStyle: { paddingPx: 60 } }),
      { activePresetId: "builtin_raw", frameStyle: BUILTIN_PRESETS[0]?.style }],
    ["fields of the wrong kind", session({ activePresetId: "", frameStyle: { paddingPx: "9", shadowPercent: 300, customBackground: 4, showWatermark: true } }),
      { activePresetId: null, frameStyle: { ...DEFAULT_FRAME_STYLE, shadowPercent: 300, showWatermark: true } }],
  ])("loads %s", (_, stored, expected) => {
    expect(setup(stored).service.loadActiveSession()).toEqual(expected);
  });

  it("round-trips through saveActiveSession", () => {
    const { service } = setup();
    const styleWithImage = { ...padded(33), watermarkImageDataUrl: "data:image/png;base64,AA==" };
    expect(service.saveActiveSession(null, styleWithImage).ok).toBe(true);
    expect(service.loadActiveSession()).toEqual({ activePresetId: null, frameStyle: styleWithImage });
  });
});
