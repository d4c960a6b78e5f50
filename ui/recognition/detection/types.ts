export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** A word as the OCR engine returns it: its text and its box in image pixels. */
export interface OcrWord {
  text: string;
  bbox: { x0: number; y0: number; x1: number; y1: number };
}

/** An OCR word placed in the joined word text, with its box as a rectangle. */
export interface DetectionToken extends OcrWord {
  start: number;
  end: number;
  bounds: Box;
}

export type SensitiveKind = "email" | "phone" | "credit_card" | "secret" | "personal_id" | "name" | "address" | "custom";

export interface SensitiveMatch {
  id: string;
  kind: SensitiveKind;
  value: string;
  start: number;
  end: number;
  bounds?: Box;
}

export interface DetectionSwitches {
  autoHideEmail?: boolean;
  autoHidePhone?: boolean;
  autoHideCreditCard?: boolean;
  autoHideSecrets?: boolean;
  autoHidePersonalId?: boolean;
}

export type DetectionSwitch = keyof DetectionSwitches;

export function switchIsOn(switches: DetectionSwitches | undefined, name: DetectionSwitch): boolean {
  return switches?.[name] !== false;
}
