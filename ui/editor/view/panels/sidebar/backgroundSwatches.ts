import { BACKGROUND_CUSTOM, BACKGROUND_GRADIENTS, BACKGROUND_NONE, type FrameStyle } from "../../../model/frameStyle";

/** What the "none" swatch shows: a plain light grey standing for no background. */
export const NONE_SWATCH_COLOUR = "#f3f3f5";
/** The custom colour used before the user has picked one. */
export const CUSTOM_FALLBACK_COLOUR = "#222222";

/** Swatch order: the gradients in table order, then "none" and "custom". */
export const BACKGROUND_SWATCH_IDS: readonly string[] = [...Object.keys(BACKGROUND_GRADIENTS), BACKGROUND_NONE, BACKGROUND_CUSTOM];

/** The custom background a click on the custom swatch sets: the current one, else the fallback. */
export function customSwatchValue(style: FrameStyle): string {
  return style.customBackground ?? CUSTOM_FALLBACK_COLOUR;
}

/** The CSS background a swatch is painted with. */
export function swatchPreview(id: string, style: FrameStyle): string {
  if (id === BACKGROUND_NONE) return NONE_SWATCH_COLOUR;
  if (id === BACKGROUND_CUSTOM) return customSwatchValue(style);
  return BACKGROUND_GRADIENTS[id] ?? NONE_SWATCH_COLOUR;
}

/**
 * The colour picker's value: the custom background when it is a "#" colour; a gradient or a
 * named colour cannot be shown by the picker, which then starts from the fallback.
 */
export function customPickerValue(style: FrameStyle): string {
  const custom = style.customBackground;
  return custom !== null && custom.startsWith("#") ? custom : CUSTOM_FALLBACK_COLOUR;
}
