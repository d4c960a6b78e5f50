import { DEFAULT_FRAME_STYLE, type FrameStyle } from "./frameStyle";
import { isPlainObject } from "./keyValueStorage";

type FieldKind = "number" | "boolean" | "string" | "nullableString";

const FIELD_KINDS: Readonly<Record<keyof FrameStyle, FieldKind>> = {
  paddingPx: "number",
  insetPercent: "number",
  balanceSpacing: "boolean",
  borderRadiusPx: "number",
  shadowPercent: "number",
  backgroundId: "string",
  customBackground: "nullableString",
  aspectRatio: "string",
  showWatermark: "boolean",
  watermarkText: "string",
  watermarkImageDataUrl: "nullableString",
};

function fits(kind: FieldKind, value: unknown): boolean {
  switch (kind) {
    case "number":
      return typeof value === "number" && Number.isFinite(value);
    case "boolean":
      return typeof value === "boolean";
    case "string":
      return typeof value === "string";
    case "nullableString":
      return value === null || typeof value === "string";
  }
}

/** A frame style with every field present and of its kind (ranges are the style service's). */
export function isValidFrameStyle(value: unknown): value is FrameStyle {
  if (!isPlainObject(value)) return false;
  return Object.entries(FIELD_KINDS).every(([field, kind]) => fits(kind, value[field]));
}

/**
 * Reads a stored frame style field by field over the defaults: a field of the wrong kind
 * keeps its default. Ranges are not enforced here. Anything but an object gives null.
 */
export function readFrameStyle(value: unknown): FrameStyle | null {
  if (!isPlainObject(value)) return null;
  const style: Record<string, unknown> = { ...DEFAULT_FRAME_STYLE };
  for (const [field, kind] of Object.entries(FIELD_KINDS)) {
    if (fits(kind, value[field])) style[field] = value[field];
  }
  return style as unknown as FrameStyle;
}
