/** One hit of a pattern: its offset and text. */
export interface Hit {
  index: number;
  text: string;
  groupIndex?: number;
  groupText?: string;
}

function toHit(match: RegExpExecArray): Hit {
  const group = match.indices?.[1];
  const hit: Hit = { index: match.index, text: match[0] };
  if (group && match[1] !== undefined) {
    hit.groupIndex = group[0];
    hit.groupText = match[1];
  }
  return hit;
}

/** Every non-overlapping hit of a pattern, left to right. */
export function allHits(text: string, pattern: RegExp): Hit[] {
  const re = new RegExp(pattern.source, pattern.flags.replace("g", "") + "gd");
  const hits: Hit[] = [];
  for (const match of text.matchAll(re)) hits.push(toHit(match));
  return hits;
}

/**
 * Every non-overlapping hit of a pattern that begins with a run of one character class, left to right.
 * A search that fails from the start of such a run fails from every later position in it, so the search
 * only starts at run starts and right after a previous hit; this keeps long runs linear.
 */
export function hitsFromRunStarts(text: string, runClass: string, body: string, flags = ""): Hit[] {
  const search = new RegExp(`(?<!${runClass})${body}`, `${flags}gd`);
  const sticky = new RegExp(body, `${flags}yd`);
  const hits: Hit[] = [];
  let position = 0;
  let afterHit = false;
  while (position <= text.length) {
    let match: RegExpExecArray | null = null;
    if (afterHit) {
      sticky.lastIndex = position;
      match = sticky.exec(text);
    }
    if (!match) {
      search.lastIndex = position;
      match = search.exec(text);
    }
    if (!match) break;
    hits.push(toHit(match));
    position = match.index + Math.max(1, match[0].length);
    afterHit = match[0].length > 0;
  }
  return hits;
}
