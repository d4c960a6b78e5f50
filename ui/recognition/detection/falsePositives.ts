import { boxesOverlap } from "./boxes";
import { isCardPlausible, isPhonePlausible, passesLuhn } from "./validators";
import type { SensitiveKind, SensitiveMatch } from "./types";

function coveredBy(match: SensitiveMatch, others: readonly SensitiveMatch[], kind: SensitiveKind): boolean {
  const box = match.bounds;
  return box !== undefined && others.some((other) => other.kind === kind && other.bounds !== undefined && boxesOverlap(box, other.bounds));
}

function keep(match: SensitiveMatch, all: readonly SensitiveMatch[]): boolean {
  if (match.kind === "phone") {
    if (!isPhonePlausible(match.value) || passesLuhn(match.value)) return false;
    return !coveredBy(match, all, "personal_id") && !coveredBy(match, all, "credit_card");
  }
  if (match.kind === "credit_card") return isCardPlausible(match.value) && !coveredBy(match, all, "personal_id");
  return true;
}

/** Drops phone and card matches that are implausible or that cover an identifier or card found elsewhere. */
export function filterFalsePositives(matches: readonly SensitiveMatch[]): SensitiveMatch[] {
  return matches.filter((match) => keep(match, matches));
}
