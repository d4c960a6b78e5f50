import { DEFAULT_FRAME_STYLE, copyFrameStyle, type FrameStyle } from "./frameStyle";

/** A named frame style; built-ins have `createdAt` 0. */
export interface StylePreset {
  readonly id: string;
  readonly name: string;
  readonly style: FrameStyle;
  readonly createdAt: number;
}

export const PRESET_NAME_MAX = 48;
/** Up to this many presets are offered as buttons; more switch the picker to a drop-down. */
export const PRESET_BUTTONS_MAX = 10;

export type PresetPickerVariant = "buttons" | "select";

function builtIn(id: string, name: string, overrides: Partial<FrameStyle>): StylePreset {
  const style: FrameStyle = { ...DEFAULT_FRAME_STYLE, insetPercent: 0, customBackground: null, ...overrides };
  return Object.freeze({ id, name, style: Object.freeze(style), createdAt: 0 });
}

export const BUILTIN_PRESETS: readonly StylePreset[] = Object.freeze([
  builtIn("builtin_raw", "Raw", {
    paddingPx: 0,
    borderRadiusPx: 0,
    shadowPercent: 0,
    backgroundId: "none",
    aspectRatio: "auto",
  }),
  builtIn("builtin_clean", "Clean", {
    paddingPx: 16,
    borderRadiusPx: 8,
    shadowPercent: 25,
    backgroundId: "none",
    aspectRatio: "auto",
  }),
  builtIn("builtin_social_post", "Social post", {
    paddingPx: 32,
    borderRadiusPx: 12,
    shadowPercent: 40,
    backgroundId: "desktop",
    aspectRatio: "1:1",
  }),
  builtIn("builtin_social_stories", "Social stories", {
    paddingPx: 24,
    borderRadiusPx: 12,
    shadowPercent: 40,
    backgroundId: "desktop",
    aspectRatio: "story",
  }),
]);

export function copyPreset(preset: StylePreset): StylePreset {
  return { ...preset, style: copyFrameStyle(preset.style) };
}

export function isBuiltInPreset(id: string): boolean {
  return BUILTIN_PRESETS.some((preset) => preset.id === id);
}

/** `count` is every preset offered, built-ins included. */
export function getPickerVariant(count: number): PresetPickerVariant {
  return count > PRESET_BUTTONS_MAX ? "select" : "buttons";
}
