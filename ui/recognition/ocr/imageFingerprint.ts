/**
 * Names an image well enough to tell whether a stored recognition belongs to it: the data URL's
 * length, its first 64 and its last 32 characters.
 */
export function imageFingerprint(dataUrl: string): string {
  return `${dataUrl.length}:${dataUrl.slice(0, 64)}:${dataUrl.slice(-32)}`;
}
