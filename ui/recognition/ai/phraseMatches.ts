/** Turning the model's phrases into matches at every place they occur in the OCR text. */

import type { SensitiveKind, SensitiveMatch } from "../detection/types";

export interface PhraseKindSwitches {
  readonly autoHideName: boolean;
  readonly autoHideAddress: boolean;
  readonly autoHidePersonalId: boolean;
}

const EMAIL = /[A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,}/i;
// The abbreviations end in a dot, after which a word boundary would need a letter ("ul.Długa").
const ADDRESS_WORD = /\b(?:street|avenue|road|ulica|strasse|platz|calle|via)\b|\b(?:st|ave|rd|ul)\./i;
const POSTAL_CODE = /\b\d{2}-\d{3}\b/;
const ID_WORD = /\b(?:PESEL|NIP|IBAN|SSN|VAT|REGON|passport|dowód)\b/i;
const COUNTRY_PREFIX = /\b(?:PL|DE|FR|ES|IT|NL|BE|AT|SE|DK|FI|IE|PT|CZ|SK|HU|RO|BG|HR|SI|LT|LV|EE|LU|MT|CY)\d{2}/i;
const PERSON_NAME = /^[\p{L}][\p{L}'’.-]+(?:\s+[\p{L}][\p{L}'’.-]+)+$/u;

function fallbackKind(switches: PhraseKindSwitches): SensitiveKind {
  if (switches.autoHideAddress) return "address";
  if (switches.autoHideName) return "name";
  if (switches.autoHidePersonalId) return "personal_id";
  return "custom";
}

export function kindOfPhrase(value: string, switches: PhraseKindSwitches): SensitiveKind {
  if (EMAIL.test(value)) return "email";
  if (ADDRESS_WORD.test(value) || POSTAL_CODE.test(value)) return "address";
  if (ID_WORD.test(value) || COUNTRY_PREFIX.test(value)) return "personal_id";
  if (switches.autoHideName && PERSON_NAME.test(value.trim())) return "name";
  return fallbackKind(switches);
}

const escapeLiteral = (text: string): string => text.replace(/[.*+?^${}()|[\]\\/]/g, "\\$&");

/** Every occurrence of the phrase, case ignored, any run of white space standing for any other. */
function phrasePattern(phrase: string): RegExp {
  return new RegExp(phrase.split(/\s+/).map(escapeLiteral).join("\\s+"), "giu");
}

interface Occurrence {
  readonly start: number;
  readonly end: number;
  readonly value: string;
}

function occurrences(text: string, phrase: string): Occurrence[] {
  return [...text.matchAll(phrasePattern(phrase))].map((found) => ({
    start: found.index,
    end: found.index + found[0].length,
    value: found[0],
  }));
}

const samePlace = (a: Occurrence, b: Occurrence): boolean => a.start === b.start && a.end === b.end;

function alreadyFound(found: Occurrence, existing: readonly SensitiveMatch[], added: readonly SensitiveMatch[]): boolean {
  if (existing.some((match) => samePlace(match, found)) || added.some((match) => samePlace(match, found))) return true;
  const value = found.value.toLowerCase();
  return existing.some(
    (match) => match.value.toLowerCase() === value && match.start <= found.start && match.end >= found.end,
  );
}

/** The new matches for the phrases, numbered on from the existing ones; they carry no box. */
export function phrasesToMatches(
  phrases: readonly string[],
  text: string,
  existing: readonly SensitiveMatch[],
  switches: PhraseKindSwitches,
): SensitiveMatch[] {
  const added: SensitiveMatch[] = [];
  for (const phrase of phrases.map((item) => item.trim()).filter((item) => item !== "")) {
    for (const found of occurrences(text, phrase)) {
      if (alreadyFound(found, existing, added)) continue;
      const id = `ai_match_${existing.length + added.length}`;
      added.push({ id, kind: kindOfPhrase(found.value, switches), value: found.value, start: found.start, end: found.end });
    }
  }
  return added;
}
