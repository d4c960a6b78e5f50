import { codeUnitsOf, fromCodeUnits, isAsciiDigit, isAsciiLetter, isAsciiLower, isAsciiUpper, isWordUnit } from "./codeUnits";
import { ibanLengthFor } from "./ibanLengths";

/** Trims and drops surrounding brackets, then trailing punctuation. */
export function strip(text: string): string {
  return text
    .trim()
    .replace(/^[[({<]+/, "")
    .replace(/[>)\]}]+$/, "")
    .replace(/[.,;:]+$/, "");
}

/** Upper-cases ASCII letters only, so every offset into the text stays valid. */
export function asciiUpper(text: string): string {
  const units = codeUnitsOf(text);
  units.forEach((unit, i) => {
    if (isAsciiLower(unit)) units[i] = unit - 32;
  });
  return fromCodeUnits(units);
}

export function asciiLower(text: string): string {
  const units = codeUnitsOf(text);
  units.forEach((unit, i) => {
    if (isAsciiUpper(unit)) units[i] = unit + 32;
  });
  return fromCodeUnits(units);
}

const CAPITAL_O = 79;
const ZERO = 48;

/** Fixes one word that opens with two letters followed by two or more letters or digits, in place. */
function fixIbanWord(units: Uint16Array, start: number, end: number): void {
  for (let i = start; i < start + 2; i++) if (isAsciiLower(units[i])) units[i] = (units[i] ?? 0) - 32;
  for (let i = start + 2; i < end; i++) {
    if (units[i] !== CAPITAL_O) continue;
    const besideDigit = isAsciiDigit(units[i - 1]) || (i + 1 < end && isAsciiDigit(units[i + 1]));
    if (i < start + 4 || besideDigit) units[i] = ZERO;
  }
}

const isIbanLikeWord = (units: Uint16Array, start: number, end: number): boolean => {
  if (end - start < 4 || !isAsciiLetter(units[start]) || !isAsciiLetter(units[start + 1])) return false;
  for (let i = start + 2; i < end; i++) if (units[i] === 95) return false;
  return true;
};

/** Reads a capital O as a zero where an IBAN-like word needs a digit; the text keeps its length. */
export function ibanDigitFix(text: string): string {
  const units = codeUnitsOf(text);
  let i = 0;
  while (i < units.length) {
    if (!isWordUnit(units[i])) {
      i++;
      continue;
    }
    const start = i;
    while (i < units.length && isWordUnit(units[i])) i++;
    if (isIbanLikeWord(units, start, i)) fixIbanWord(units, start, i);
  }
  return fromCodeUnits(units);
}

export function compact(text: string): string {
  return ibanDigitFix(asciiUpper(text.replace(/[\s|_-]+/g, "")));
}

export function hasIbanShape(text: string): boolean {
  const value = compact(text);
  if (!/^[A-Z]{2}\d{2}[A-Z0-9]+$/.test(value)) return false;
  const length = ibanLengthFor(value.slice(0, 2));
  return length === undefined ? value.length >= 15 && value.length <= 34 : value.length === length;
}

function withDomainDot(address: string): string {
  const at = address.indexOf("@");
  if (at < 0) return address;
  const local = address.slice(0, at);
  const domain = address.slice(at + 1);
  if (domain.includes(".")) return address;
  const candidates: string[] = [];
  if (domain.length > 4) candidates.push(`${domain.slice(0, -2)}.${domain.slice(-2)}`);
  if (domain.length > 5) candidates.push(`${domain.slice(0, -3)}.${domain.slice(-3)}`);
  const fitting = candidates.filter((candidate) => /^[a-z0-9-]+\.[a-z]{2,3}$/i.test(candidate));
  return fitting.length === 1 ? `${local}@${fitting[0] ?? ""}` : address;
}

/** Rebuilds an e-mail address from OCR text whose "@" or dot may have been misread. */
export function normaliseEmail(text: string): string {
  let value = strip(text).replace(/\s+/g, "");
  value = value.replace(/(?<=[a-zA-Z0-9._%+-])[G©Ⓡ](?=[a-zA-Z0-9.-])/g, "@").toLowerCase();
  if (!value.includes("@")) value = value.replace(/(?<=[a-z0-9._%+-])g(?=[a-z0-9-]+\.[a-z]{2,})/g, "@");
  const address = /(?<![a-z0-9._%+-])[a-z0-9._%+-]+@[a-z0-9._-]+/.exec(value);
  return address ? withDomainDot(address[0]) : value;
}

export function isSameEmail(a: string, b: string): boolean {
  const left = normaliseEmail(a);
  return left.includes("@") && left === normaliseEmail(b);
}

/**
 * Appends an OCR piece to a partly rebuilt address, restoring a dot lost before a top-level domain.
 * A piece right after the "@" is the domain's first label and is appended as it is.
 */
export function joinPiece(joined: string, piece: string): string {
  if (/^[a-zA-Z]{2,}>?$/.test(piece) && joined.includes("@") && !joined.endsWith(".") && !joined.endsWith("@")) {
    return `${joined}.${piece.replace(">", "")}`;
  }
  return joined + piece;
}
