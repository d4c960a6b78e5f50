import { boxesOverlap } from "./boxes";
import type { SensitiveMatch } from "./types";

const comparable = (value: string): string => value.trim().toLowerCase().replace(/\s+/g, "");

function samePlace(a: SensitiveMatch, b: SensitiveMatch): boolean {
  if (!a.bounds && !b.bounds) return a.start === b.start && a.end === b.end;
  if (a.bounds && b.bounds) {
    const tolerance = Math.max(4, Math.min(a.bounds.height, b.bounds.height) / 2);
    return boxesOverlap(a.bounds, b.bounds) && Math.abs(a.bounds.y - b.bounds.y) <= tolerance;
  }
  return a.start < b.end && b.start < a.end;
}

function preferred(kept: SensitiveMatch, next: SensitiveMatch): SensitiveMatch {
  if (Boolean(kept.bounds) !== Boolean(next.bounds)) return kept.bounds ? kept : next;
  const keptIsSequence = kept.id.startsWith("iban_seq");
  const nextIsSequence = next.id.startsWith("iban_seq");
  return nextIsSequence && !keptIsSequence ? next : kept;
}

/** Positions of the matches kept so far for one kind and value; those without a box also by their offsets. */
interface Group {
  unboxedByOffsets: Map<string, number>;
  unboxed: number[];
  boxed: number[];
}

const offsetKey = (match: SensitiveMatch): string => `${match.start}:${match.end}`;

function findEarlier(group: Group, kept: readonly SensitiveMatch[], match: SensitiveMatch): number {
  const inPlace = (i: number) => samePlace(kept[i] as SensitiveMatch, match);
  if (!match.bounds) return group.unboxedByOffsets.get(offsetKey(match)) ?? group.boxed.find(inPlace) ?? -1;
  const earlier = [...group.boxed, ...group.unboxed].filter(inPlace);
  return earlier.length > 0 ? Math.min(...earlier) : -1;
}

function record(group: Group, match: SensitiveMatch, position: number): void {
  if (match.bounds) {
    group.boxed.push(position);
    return;
  }
  group.unboxed.push(position);
  group.unboxedByOffsets.set(offsetKey(match), position);
}

function forget(group: Group, match: SensitiveMatch, position: number): void {
  if (match.bounds) return;
  group.unboxed = group.unboxed.filter((i) => i !== position);
  group.unboxedByOffsets.delete(offsetKey(match));
}

/** Drops matches that repeat an earlier one of the same kind and value in the same place. */
export function deduplicateMatches(matches: readonly SensitiveMatch[]): SensitiveMatch[] {
  const kept: SensitiveMatch[] = [];
  const groups = new Map<string, Group>();
  for (const match of matches) {
    const key = `${match.kind}\u0000${comparable(match.value)}`;
    const group = groups.get(key) ?? { unboxedByOffsets: new Map<string, number>(), unboxed: [], boxed: [] };
    groups.set(key, group);
    const i = findEarlier(group, kept, match);
    if (i < 0) {
      kept.push(match);
      record(group, match, kept.length - 1);
      continue;
    }
    const earlier = kept[i] as SensitiveMatch;
    const winner = preferred(earlier, match);
    if (winner === earlier) continue;
    forget(group, earlier, i);
    kept[i] = winner;
    record(group, winner, i);
  }
  return kept;
}
