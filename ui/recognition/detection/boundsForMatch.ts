import { isAdjacent, unionBoxes } from "./boxes";
import { findBoundsByValue } from "./findBoundsByValue";
import type { Box, DetectionToken, SensitiveMatch } from "./types";

const squeezed = (text: string): string => text.replace(/\s+/g, "").toLowerCase();

const overlapping = (match: SensitiveMatch, tokens: readonly DetectionToken[]): DetectionToken[] =>
  tokens.filter((token) => token.start < match.end && match.start < token.end);

function adjacentRuns(tokens: readonly DetectionToken[]): DetectionToken[][] {
  const sorted = [...tokens].sort((a, b) => a.bounds.y - b.bounds.y || a.bounds.x - b.bounds.x);
  const runs: DetectionToken[][] = [];
  for (const token of sorted) {
    const run = runs[runs.length - 1];
    const last = run?.[run.length - 1];
    if (run && last && isAdjacent(last.bounds, token.bounds)) run.push(token);
    else runs.push([token]);
  }
  return runs;
}

function boundsOfRuns(match: SensitiveMatch, tokens: readonly DetectionToken[]): Box | null {
  const covering = overlapping(match, tokens);
  if (covering.length === 0) return null;
  const runs = adjacentRuns(covering);
  const value = squeezed(match.value);
  const fitting = runs.find((run) => {
    const joined = squeezed(run.map((token) => token.text).join(" "));
    return joined.includes(value) || value.includes(joined);
  });
  const chosen = fitting ?? (runs.length === 1 ? runs[0] : undefined);
  return chosen ? unionBoxes(chosen.map((token) => token.bounds)) : null;
}

/** The box a match covers among the tokens, or null when none can be found. */
export function boundsForMatch(match: SensitiveMatch, tokens: readonly DetectionToken[]): Box | null {
  if (match.bounds) return match.bounds;
  if (match.kind === "name") return null;
  if (match.kind === "personal_id" || match.kind === "phone") return boundsOfRuns(match, tokens);
  const covering = overlapping(match, tokens);
  if (covering.length > 0) return unionBoxes(covering.map((token) => token.bounds));
  return findBoundsByValue(match.value, tokens)[0] ?? null;
}

export function attachBoundsFromTokens(matches: readonly SensitiveMatch[], tokens: readonly DetectionToken[]): SensitiveMatch[] {
  return matches.map((match) => {
    const bounds = boundsForMatch(match, tokens);
    return bounds ? { ...match, bounds } : match;
  });
}
