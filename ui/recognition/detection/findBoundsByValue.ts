import { isAdjacent, mergeBoxes } from "./boxes";
import { isSameEmail, joinPiece, normaliseEmail, strip } from "./normalise";
import type { Box, DetectionToken } from "./types";

export interface FindBoundsOptions {
  exactToken?: boolean;
}

function roundedUnion(tokens: readonly DetectionToken[]): Box {
  const left = Math.min(...tokens.map((t) => t.bounds.x));
  const top = Math.min(...tokens.map((t) => t.bounds.y));
  const right = Math.max(...tokens.map((t) => t.bounds.x + t.bounds.width));
  const bottom = Math.max(...tokens.map((t) => t.bounds.y + t.bounds.height));
  const x = Math.round(left);
  const y = Math.round(top);
  return { x, y, width: Math.max(1, Math.round(right - left)), height: Math.max(1, Math.round(bottom - top)) };
}

interface Wanted {
  v: string;
  e: string;
  t: string;
  exact: boolean;
}

function tokenMatches(token: DetectionToken, want: Wanted): boolean {
  const raw = token.text.trim().toLowerCase();
  const stripped = strip(raw);
  if (raw === want.v || stripped === want.v) return true;
  if (want.exact) return false;
  if ([raw, stripped].some((text) => text.includes(want.v) || isSameEmail(text, want.v))) return true;
  return want.e.includes("@") && normaliseEmail(raw).includes("@") && isSameEmail(raw, want.e);
}

const wordOf = (text: string): string => strip(text.trim().toLowerCase());

function wordRuns(tokens: readonly DetectionToken[], words: readonly string[], exact: boolean): Box[] {
  const boxes: Box[] = [];
  for (let i = 0; i + words.length <= tokens.length; i++) {
    const run = tokens.slice(i, i + words.length);
    const fits = run.every((token, j) => {
      const text = wordOf(token.text);
      const word = strip(words[j] ?? "");
      const sameWord = exact ? text === word : text.includes(word) || word.includes(text);
      const previous = run[j - 1];
      return sameWord && (!previous || isAdjacent(previous.bounds, token.bounds));
    });
    if (fits) boxes.push(roundedUnion(run));
  }
  return boxes;
}

function joinedRuns(tokens: readonly DetectionToken[], want: Wanted): Box[] {
  const boxes: Box[] = [];
  const emailWanted = want.e.includes("@");
  const spaceless = want.v.replace(/\s+/g, "");
  for (let i = 0; i < tokens.length; i++) {
    let joined = "";
    for (let j = i; j < tokens.length && joined.length < want.t.length + 12; j++) {
      const token = tokens[j] as DetectionToken;
      const previous = tokens[j - 1];
      if (j > i && previous && !isAdjacent(previous.bounds, token.bounds)) break;
      joined = joinPiece(joined, strip(token.text).replace(/\s+/g, ""));
      if (isSameEmail(joined, want.t) || (!emailWanted && joined.toLowerCase() === spaceless)) {
        boxes.push(roundedUnion(tokens.slice(i, j + 1)));
        break;
      }
    }
  }
  return boxes;
}

/** The boxes of the places where a value occurs among the tokens, whole or split over several words. */
export function findBoundsByValue(value: string, tokens: readonly DetectionToken[], options: FindBoundsOptions = {}): Box[] {
  const v = value.trim().toLowerCase();
  if (v === "" || tokens.length === 0) return [];
  const e = normaliseEmail(v);
  const want: Wanted = { v, e, t: e !== "" ? e : v.replace(/\s+/g, ""), exact: options.exactToken === true };
  const words = v.split(/\s+/);
  const boxes =
    words.length === 1
      ? tokens.filter((token) => tokenMatches(token, want)).map((token) => roundedUnion([token]))
      : wordRuns(tokens, words, want.exact);
  const emailWanted = e.includes("@");
  if (!(boxes.length > 0 && !emailWanted) && (emailWanted || words.length === 1)) boxes.push(...joinedRuns(tokens, want));
  return mergeBoxes(boxes);
}
