import { attachBoundsFromTokens } from "./boundsForMatch";
import { deduplicateMatches } from "./deduplicate";
import { patternMatches } from "./detectSensitiveText";
import { findBoundsByValue } from "./findBoundsByValue";
import { filterFalsePositives } from "./falsePositives";
import { hasIbanShape, strip } from "./normalise";
import { detectIbanSequencesFromTokens, detectPhoneSequencesFromTokens } from "./sequences";
import { SECRET_PREFIXES } from "./textPatterns";
import { buildTokensFromWords } from "./tokens";
import { switchIsOn, type DetectionSwitches, type DetectionToken, type OcrWord, type SensitiveMatch } from "./types";

/** Whether a single word may hold a value the joined text missed. */
export function isCandidateWord(text: string): boolean {
  const value = strip(text);
  if (value === "") return false;
  if (/[@G©Ⓡ]/.test(value) || value.includes("BEGIN ")) return true;
  if (SECRET_PREFIXES.some((prefix) => value.startsWith(prefix))) return true;
  if ((value.match(/\d/g) ?? []).length >= 7 || hasIbanShape(value)) return true;
  return /^[A-Za-z]{2}\d{2}/.test(value.replace(/[\s|_-]+/g, ""));
}

function singleWordMatches(tokens: readonly DetectionToken[], switches: DetectionSwitches | undefined): SensitiveMatch[] {
  return tokens.flatMap((token, position) => {
    if (!isCandidateWord(token.text)) return [];
    return patternMatches(token.text, switches).map((match, i) => ({
      ...match,
      id: `token_${position}_${i}_${match.kind}`,
      bounds: token.bounds,
    }));
  });
}

/** Sensitive values among OCR words, each with a box wherever one could be found. */
export function detectFromTokens(ocrTokens: readonly OcrWord[], switches?: DetectionSwitches): SensitiveMatch[] {
  const { text, tokens } = buildTokensFromWords(ocrTokens);
  const matches = attachBoundsFromTokens(patternMatches(text, switches), tokens);
  if (switchIsOn(switches, "autoHidePersonalId")) matches.push(...detectIbanSequencesFromTokens(tokens));
  if (switchIsOn(switches, "autoHidePhone")) matches.push(...detectPhoneSequencesFromTokens(tokens));
  matches.push(...singleWordMatches(tokens, switches));
  const boxed = matches.map((match) => {
    if (match.bounds) return match;
    const bounds = findBoundsByValue(match.value, tokens)[0];
    return bounds ? { ...match, bounds } : match;
  });
  return filterFalsePositives(deduplicateMatches(boxed));
}
