import { normaliseEmail } from "../detection/normalise";
import type { SensitiveMatch } from "../detection/types";

/**
 * What makes two matches the same thing to cover: kind, value (read as an e-mail address where
 * it is one) and, for a match that knows its place, that place.
 */
export function matchKey(match: SensitiveMatch): string {
  const value = normaliseEmail(match.value) || match.value.trim().toLowerCase().replace(/\s+/g, " ");
  const key = `${match.kind}:${value}`;
  const box = match.bounds;
  if (box === undefined) return key;
  return [key, box.x, box.y, box.width, box.height].map((part) => (typeof part === "number" ? Math.round(part) : part)).join(":");
}
