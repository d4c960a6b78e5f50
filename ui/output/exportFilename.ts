import { DEFAULT_EXPORT_FILENAME_PATTERN } from "../settings/settingsModel";

/** The name used whenever a pattern or a name cleans down to nothing. */
export const FALLBACK_EXPORT_FILENAME = "quillframe.png";

export interface FilenameContext {
  readonly now?: Date;
}

// Separators and the characters file systems and shells trip over.
const REPLACED = /[/\\?%*:|"<>]/g;
// eslint-disable-next-line no-control-regex -- the point is to remove control characters
const CONTROL = /[\u0000-\u001f\u007f]/g;
const PNG_ENDING = /\.png$/i;

function twoDigits(value: number): string {
  return String(value).padStart(2, "0");
}

function localDate(now: Date): string {
  return `${now.getFullYear()}-${twoDigits(now.getMonth() + 1)}-${twoDigits(now.getDate())}`;
}

function localTime(now: Date): string {
  return `${twoDigits(now.getHours())}${twoDigits(now.getMinutes())}${twoDigits(now.getSeconds())}`;
}

/** Makes a text safe as a file name; an empty result becomes "quillframe.png". */
export function sanitizeExportFilename(name: string): string {
  const cleaned = name
    .replace(REPLACED, "-")
    .replace(CONTROL, "")
    .replace(/\s+/g, " ")
    .trim()
    .replace(/^\.+/, "")
    .replace(/\.+$/, "");
  return cleaned === "" ? FALLBACK_EXPORT_FILENAME : cleaned;
}

/** Ends the name in a lower-case ".png" (".PNG" is rewritten, ".jpg" gets ".png" added). */
export function ensurePngExtension(name: string): string {
  const trimmed = name.trim();
  if (trimmed === "") return FALLBACK_EXPORT_FILENAME;
  return PNG_ENDING.test(trimmed) ? trimmed.replace(PNG_ENDING, ".png") : `${trimmed}.png`;
}

/** The export file name from the pattern's tokens {timestamp}, {date}, {time} and {app}. */
export function resolveFilenamePattern(pattern: string, context: FilenameContext = {}): string {
  const now = context.now ?? new Date();
  const trimmed = pattern.trim();
  const resolved = (trimmed === "" ? DEFAULT_EXPORT_FILENAME_PATTERN : trimmed)
    .replaceAll("{timestamp}", String(now.getTime()))
    .replaceAll("{date}", localDate(now))
    .replaceAll("{time}", localTime(now))
    .replaceAll("{app}", "quillframe");
  return ensurePngExtension(sanitizeExportFilename(resolved));
}
