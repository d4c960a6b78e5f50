import { isAdjacent, unionBoxes } from "./boxes";
import { ibanLengthFor } from "./ibanLengths";
import { groupIntoLines } from "./lines";
import { asciiUpper, compact, hasIbanShape, ibanDigitFix, strip } from "./normalise";
import { isPhonePlausible } from "./validators";
import type { DetectionToken, SensitiveKind, SensitiveMatch } from "./types";

interface SequenceRule {
  kind: SensitiveKind;
  idPrefix: string;
  isLead(token: DetectionToken): boolean;
  isSeparator(token: DetectionToken): boolean;
  continues(token: DetectionToken): boolean;
  passes(tokens: readonly DetectionToken[], joined: string): boolean;
  targetLength(lead: DetectionToken): number | undefined;
}

const joinTexts = (tokens: readonly DetectionToken[]): string => tokens.map((token) => token.text).join(" ");

function longestPassing(line: readonly DetectionToken[], leadIndex: number, rule: SequenceRule): DetectionToken[] | null {
  const lead = line[leadIndex] as DetectionToken;
  const target = rule.targetLength(lead);
  const sequence = [lead];
  let best = rule.passes(sequence, joinTexts(sequence)) ? [...sequence] : null;
  for (let i = leadIndex + 1; i < line.length; i++) {
    const token = line[i] as DetectionToken;
    if (rule.isSeparator(token)) continue;
    const last = sequence[sequence.length - 1] as DetectionToken;
    if (!isAdjacent(last.bounds, token.bounds) || !rule.continues(token)) break;
    sequence.push(token);
    const joined = joinTexts(sequence);
    if (rule.passes(sequence, joined)) best = [...sequence];
    if (target !== undefined && compact(joined).length >= target) break;
  }
  return best;
}

function findSequences(tokens: readonly DetectionToken[], lines: readonly (readonly DetectionToken[])[] | undefined, rule: SequenceRule): SensitiveMatch[] {
  const matches: SensitiveMatch[] = [];
  for (const line of lines ?? groupIntoLines(tokens)) {
    line.forEach((token, i) => {
      if (!rule.isLead(token)) return;
      const sequence = longestPassing(line, i, rule);
      const bounds = sequence && unionBoxes(sequence.map((t) => t.bounds));
      if (!sequence || !bounds) return;
      const value = joinTexts(sequence);
      matches.push({ id: `${rule.idPrefix}_${matches.length + 1}`, kind: rule.kind, value, start: 0, end: value.length, bounds });
    });
  }
  return matches;
}

const PHONE_RULE: SequenceRule = {
  kind: "phone",
  idPrefix: "phone_seq",
  isLead: (token) => /^\+\d{1,4}$/.test(strip(token.text).replace(/\s+/g, "")),
  isSeparator: () => false,
  continues: (token) => /^\d{2,4}$/.test(token.text.trim()),
  passes: (tokens, joined) => tokens.length >= 3 && isPhonePlausible(joined),
  targetLength: () => undefined,
};

const ibanLead = (token: DetectionToken): string => ibanDigitFix(asciiUpper(strip(token.text).replace(/\s+/g, "")));

const IBAN_RULE: SequenceRule = {
  kind: "personal_id",
  idPrefix: "iban_seq",
  isLead: (token) => /^[A-Z]{2}\d{2}$/.test(ibanLead(token)),
  isSeparator: (token) => /^[|_-]+$/.test(token.text.trim()),
  continues: (token) => /\d/.test(token.text) && /^[\d\s-]+$/.test(token.text.replace(/[|_]/g, "")),
  passes: (_tokens, joined) => hasIbanShape(joined),
  targetLength: (lead) => ibanLengthFor(ibanLead(lead).slice(0, 2)),
};

export function detectPhoneSequencesFromTokens(tokens: readonly DetectionToken[], lines?: readonly (readonly DetectionToken[])[]): SensitiveMatch[] {
  return findSequences(tokens, lines, PHONE_RULE);
}

export function detectIbanSequencesFromTokens(tokens: readonly DetectionToken[], lines?: readonly (readonly DetectionToken[])[]): SensitiveMatch[] {
  return findSequences(tokens, lines, IBAN_RULE);
}
