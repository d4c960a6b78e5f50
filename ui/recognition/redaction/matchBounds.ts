import { isAdjacent, mergeBoxes, unionBoxes } from "../detection/boxes";
import { findBoundsByValue } from "../detection/findBoundsByValue";
import { onSameLine } from "../detection/lines";
import { compact, hasIbanShape, normaliseEmail, strip } from "../detection/normalise";
import { detectIbanSequencesFromTokens } from "../detection/sequences";
import type { Box, DetectionToken, SensitiveMatch } from "../detection/types";

const centre = (box: Box) => ({ x: box.x + box.width / 2, y: box.y + box.height / 2 });

function centreDistance(a: Box, b: Box): number {
  const ca = centre(a);
  const cb = centre(b);
  return Math.hypot(ca.x - cb.x, ca.y - cb.y);
}

const byTopThenLeft = (a: Box, b: Box) => a.y - b.y || a.x - b.x;

/** Joins boxes that sit next to each other on one line into one box per stretch. */
export function joinNeighboursPerLine(boxes: readonly Box[]): Box[] {
  const joined: Box[] = [];
  for (const box of [...boxes].sort(byTopThenLeft)) {
    const last = joined[joined.length - 1];
    if (last !== undefined && onSameLine(last, box) && isAdjacent(last, box)) joined[joined.length - 1] = unionBoxes([last, box]) ?? last;
    else joined.push({ ...box });
  }
  return joined;
}

function ibanBoxes(match: SensitiveMatch, wanted: string, tokens: readonly DetectionToken[]): Box[] {
  const target = compact(wanted);
  const sequences = detectIbanSequencesFromTokens(tokens).flatMap((sequence) =>
    sequence.bounds !== undefined && compact(sequence.value) === target ? [sequence.bounds] : []);
  if (sequences.length === 0) return joinNeighboursPerLine(findBoundsByValue(wanted, tokens));
  const own = match.bounds;
  if (own === undefined) return mergeBoxes(sequences);
  const nearest = sequences.reduce((best, box) => (centreDistance(box, own) < centreDistance(best, own) ? box : best));
  return [nearest];
}

const comparable = (text: string): string => strip(text).toLowerCase().replace(/\s+/g, " ");

function wholeNameBoxes(name: string, tokens: readonly DetectionToken[]): Box[] {
  const wanted = comparable(name);
  return tokens.filter((token) => comparable(token.text) === wanted).map((token) => ({ ...token.bounds }));
}

function wordRunBoxes(words: readonly string[], tokens: readonly DetectionToken[]): Box[] {
  const boxes: Box[] = [];
  for (let start = 0; start + words.length <= tokens.length; start++) {
    const run = tokens.slice(start, start + words.length);
    const fits = run.every((token, i) => comparable(token.text) === words[i] && (i === 0 || isAdjacent((run[i - 1] as DetectionToken).bounds, token.bounds)));
    const box = fits ? unionBoxes(run.map((token) => token.bounds)) : null;
    if (box !== null) boxes.push(box);
  }
  return boxes;
}

/** From each place of the first word, follows the further words along the same line, nearest first. */
function lineWalkBoxes(words: readonly string[], tokens: readonly DetectionToken[]): Box[] {
  const [first, ...rest] = words as [string, ...string[]];
  return findBoundsByValue(first, tokens, { exactToken: true }).flatMap((start) => {
    const anchor = tokens.find((token) => Math.round(token.bounds.x) === start.x && Math.round(token.bounds.y) === start.y);
    if (anchor === undefined) return [start];
    const collected = [start];
    let current = start;
    for (const word of rest) {
      const candidates = tokens.filter((token) => onSameLine(token.bounds, anchor.bounds) && comparable(token.text) === word);
      if (candidates.length === 0) continue;
      const nearest = candidates.reduce((best, token) => (centreDistance(token.bounds, current) < centreDistance(best.bounds, current) ? token : best));
      current = { ...nearest.bounds };
      collected.push(current);
    }
    const ordered = [...collected].sort((a, b) => a.x - b.x || a.y - b.y);
    const chained = ordered.every((box, i) => i === 0 || isAdjacent(ordered[i - 1] as Box, box));
    return chained ? [unionBoxes(ordered) ?? start] : ordered;
  });
}

/** Where a person's name sits: the whole name as one word, its words in a row, or its words found along one line. */
export function nameBoxes(name: string, tokens: readonly DetectionToken[]): Box[] {
  const words = name.split(/\s+/).filter((word) => word.length >= 2).map(comparable);
  if (words.length <= 1) return findBoundsByValue(name, tokens, { exactToken: true });
  return mergeBoxes([...wholeNameBoxes(name, tokens), ...wordRunBoxes(words, tokens), ...lineWalkBoxes(words, tokens)]);
}

const hasArea = (box: Box | undefined): box is Box => box !== undefined && box.width > 0 && box.height > 0;

/** The boxes that cover one match in the image. */
export function resolveMatchBoundsList(match: SensitiveMatch, tokens: readonly DetectionToken[]): Box[] {
  const email = normaliseEmail(match.value);
  const wanted = email.includes("@") ? email : match.value;
  if (match.kind === "personal_id" && hasIbanShape(wanted)) return ibanBoxes(match, wanted, tokens);
  if (hasArea(match.bounds)) return [{ ...match.bounds }];
  if (match.kind === "name" && match.value.split(/\s+/).filter((word) => word.length >= 2).length >= 2) return nameBoxes(match.value, tokens);
  return findBoundsByValue(wanted, tokens);
}
