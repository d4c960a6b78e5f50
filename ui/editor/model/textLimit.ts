/** The first `max` characters, counted as code points so a cut never splits a surrogate pair. */
export function takeCharacters(text: string, max: number): string {
  if (text.length <= max) return text;
  return Array.from(text).slice(0, max).join("");
}
