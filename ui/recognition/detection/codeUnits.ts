/** Builds a string from UTF-16 code units in chunks, without one small string per character. */
export function fromCodeUnits(units: Uint16Array): string {
  const CHUNK = 8192;
  let text = "";
  for (let i = 0; i < units.length; i += CHUNK) text += String.fromCharCode(...units.subarray(i, i + CHUNK));
  return text;
}

export function codeUnitsOf(text: string): Uint16Array {
  const units = new Uint16Array(text.length);
  for (let i = 0; i < text.length; i++) units[i] = text.charCodeAt(i);
  return units;
}

export const isAsciiDigit = (unit: number | undefined): boolean => unit !== undefined && unit >= 48 && unit <= 57;
export const isAsciiUpper = (unit: number | undefined): boolean => unit !== undefined && unit >= 65 && unit <= 90;
export const isAsciiLower = (unit: number | undefined): boolean => unit !== undefined && unit >= 97 && unit <= 122;
export const isAsciiLetter = (unit: number | undefined): boolean => isAsciiUpper(unit) || isAsciiLower(unit);
export const isWordUnit = (unit: number | undefined): boolean => isAsciiLetter(unit) || isAsciiDigit(unit) || unit === 95;
