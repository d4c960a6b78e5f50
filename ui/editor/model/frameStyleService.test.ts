import { describe, expect, it } from "vitest";
import { DEFAULT_FRAME_STYLE, type FrameStyle } from "./frameStyle";
import { frameStyleService } from "./frameStyleService";

const style = (overrides: Partial<FrameStyle> = {}): FrameStyle => Object.freeze({ ...DEFAULT_FRAME_STYLE, ...overrides });

function geometry(overrides: Partial<FrameStyle>, width = 1000, height = 500) {
  const result = frameStyleService.computeGeometry(style(overrides), width, height);
  if (!result.ok) throw new Error(result.error.key);
  return result.data;
}

describe("computeGeometry", () => {
  it.each([
    ["the default style", {}, { outerWidth: 1048, outerHeight: 548, contentX: 24, contentY: 24, contentWidth: 1000, contentHeight: 500 }],
    ["ratio 1:1", { aspectRatio: "1:1" }, { outerWidth: 1048, outerHeight: 1048, contentX: 24, contentY: 274 }],
    ["ratio 9:16", { aspectRatio: "story" }, { outerWidth: 1048, outerHeight: 1048 * 16 / 9, contentX: 24 }],
    ["an unknown ratio", { aspectRatio: "7:3" }, { outerWidth: 1048, outerHeight: 548 }],
    ["inset 10 % balanced", { insetPercent: 10 }, { contentWidth: 800, contentHeight: 300, outerWidth: 848, outerHeight: 348 }],
    ["inset 10 % unbalanced", { insetPercent: 10, balanceSpacing: false }, { contentWidth: 800, contentHeight: 400 }],
    ["a balanced inset taller than the image", { insetPercent: 40 }, { contentWidth: 200, contentHeight: 1, outerHeight: 49 }],
    ["a stored padding outside its range", { paddingPx: -500 }, { outerWidth: 1000, outerHeight: 500, contentX: 0 }],
  ])("1000 × 500 with %s", (_, overrides, expected) => {
    expect(geometry(overrides)).toMatchObject(expected);
  });

  it("derives the shadow from its percentage", () => {
    expect(geometry({ shadowPercent: 50, borderRadiusPx: 9 })).toMatchObject({ shadowBlur: 24, shadowOpacity: 0.225, borderRadiusPx: 9 });
  });

  it.each([[0, 500], [1000, -1], [NaN, 500], [Infinity, 500]])("refuses an image of %d × %d", (width, height) => {
    expect(frameStyleService.computeGeometry(style(), width, height)).toEqual({
      ok: false, error: { key: "errors.image_size_must_be_positive" },
    });
  });
});

describe("setters", () => {
  it.each([
    ["padding 250", frameStyleService.setPadding, 250, "paddingPx", 200],
    ["padding -1", frameStyleService.setPadding, -1, "paddingPx", 0],
    ["radius -5", frameStyleService.setBorderRadius, -5, "borderRadiusPx", 0],
    ["inset 55", frameStyleService.setInset, 55, "insetPercent", 40],
    ["shadow 100.5", frameStyleService.setShadow, 100.5, "shadowPercent", 100],
    ["shadow 33.3", frameStyleService.setShadow, 33.3, "shadowPercent", 33.3],
  ] as const)("%s is clamped into range", (_, setter, value, field, stored) => {
    const result = setter(style(), value);
    expect(result.ok && result.data[field]).toBe(stored);
  });

  it.each([
    [frameStyleService.setPadding, "errors.padding_must_be_a_finite_number"],
    [frameStyleService.setInset, "errors.inset_must_be_a_finite_number"],
    [frameStyleService.setBorderRadius, "errors.border_radius_must_be_a_finite_number"],
    [frameStyleService.setShadow, "errors.shadow_must_be_a_finite_number"],
  ])("a non-finite value fails with %s", (setter, key) => {
    expect(setter(style(), NaN)).toEqual({ ok: false, error: { key } });
    expect(setter(style(), Infinity)).toEqual({ ok: false, error: { key } });
  });

  it("cuts the watermark text to 80 characters without splitting a character", () => {
    const result = frameStyleService.setWatermarkText(style(), `${"a".repeat(79)}😀tail`);
    expect(result.ok && result.data.watermarkText).toBe(`${"a".repeat(79)}😀`);
  });

  it.each([
    ["custom without a value", "custom", undefined, { ok: false, error: { key: "errors.custom_background_requires_a_css_color_or_gradie" } }],
    ["custom with blanks", "custom", "  ", { ok: false, error: { key: "errors.custom_background_requires_a_css_color_or_gradie" } }],
    ["custom with a colour", "custom", "#123456", { ok: true, data: style({ backgroundId: "custom", customBackground: "#123456" }) }],
    ["a gradient id drops a custom value", "cool", "#123456", { ok: true, data: style({ backgroundId: "cool", customBackground: null }) }],
  ])("setBackground with %s", (_, id, custom, expected) => {
    expect(frameStyleService.setBackground(style({ customBackground: "#fff" }), id, custom)).toEqual(expected);
  });
});

describe("resolveBackgroundCss", () => {
  it.each([
    [{ backgroundId: "none" }, "transparent"],
    [{ backgroundId: "custom", customBackground: "#abc" }, "#abc"],
    [{ backgroundId: "custom", customBackground: null }, "transparent"],
    [{ backgroundId: "sky" }, "linear-gradient(135deg, #89f7fe 0%, #66a6ff 100%)"],
    [{ backgroundId: "vanished" }, null],
    [{ backgroundId: "toString" }, null],
  ])("%o gives %s", (overrides, css) => {
    expect(frameStyleService.resolveBackgroundCss(style(overrides))).toBe(css);
  });
});
