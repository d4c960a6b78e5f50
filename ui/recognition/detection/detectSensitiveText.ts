import { fail, ok, type Result } from "../../services/result";
import { deduplicateMatches } from "./deduplicate";
import { findWithPatterns } from "./textPatterns";
import type { DetectionSwitches, SensitiveMatch } from "./types";

/** Matches of the text patterns, numbered in the order found, before de-duplication. */
export function patternMatches(text: string, switches: DetectionSwitches | undefined): SensitiveMatch[] {
  return findWithPatterns(text, switches).map((found, i) => ({
    id: `sensitive_${i + 1}`,
    kind: found.kind,
    value: found.value,
    start: found.start,
    end: found.start + found.value.length,
  }));
}

export function detectSensitiveText(text: unknown, switches?: DetectionSwitches): Result<SensitiveMatch[]> {
  if (typeof text !== "string") return fail("errors.text_must_be_a_string");
  return ok(deduplicateMatches(patternMatches(text, switches)));
}
