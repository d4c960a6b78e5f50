import { fail, ok, type Result } from "../services/result";

/** File-name extensions (lower case, no dot) an image may have to be opened. */
export const IMPORT_EXTENSIONS = ["png", "jpg", "jpeg", "bmp", "webp"] as const;
/** Declared MIME types an image may have to be opened. */
export const IMPORT_MIME_TYPES = ["image/png", "image/jpeg", "image/bmp", "image/webp"] as const;
/** The file picker's accept list: ".png,.jpg,.jpeg,.bmp,.webp". */
export const IMPORT_ACCEPT = IMPORT_EXTENSIONS.map((extension) => `.${extension}`).join(",");

const UNSUPPORTED_TYPE = "Unsupported image type. Use PNG, JPG, JPEG, BMP, or WebP.";

/** What validation reads of a file: its metadata only, never its content. */
export interface ImportFileInfo {
  readonly name: string;
  readonly size: number;
  readonly type: string;
}

/** The lower-case extension of the last path segment, or null for "name", ".png" and "name.". */
export function extensionFromPath(path: string): string | null {
  const trimmed = path.trim();
  const name = trimmed.slice(Math.max(trimmed.lastIndexOf("/"), trimmed.lastIndexOf("\\")) + 1);
  const dot = name.lastIndexOf(".");
  if (dot <= 0 || dot === name.length - 1) return null;
  return name.slice(dot + 1).toLowerCase();
}

/** The MIME type of a data URL ("data:TYPE;…" or "data:TYPE,…"), lower-cased, or null. */
export function mimeFromDataUrl(dataUrl: string): string | null {
  const match = /^data:([^;,]*)[;,]/i.exec(dataUrl.trim());
  const type = match?.[1]?.trim().toLowerCase() ?? "";
  return type === "" ? null : type;
}

function isListed<T extends string>(list: readonly T[], value: string | null): boolean {
  return value !== null && (list as readonly string[]).includes(value);
}

/**
 * Accepts a non-empty file whose declared type or name extension is a supported image kind.
 * Content is not inspected: a mislabelled file fails later, when it is decoded.
 */
export function validateImageFile<T extends ImportFileInfo>(file: T | null | undefined): Result<T> {
  if (file === null || file === undefined || file.size === 0) return fail("errors.image_file_is_empty");
  const declared = file.type.trim().toLowerCase();
  if (isListed(IMPORT_MIME_TYPES, declared) || isListed(IMPORT_EXTENSIONS, extensionFromPath(file.name))) return ok(file);
  return fail(UNSUPPORTED_TYPE);
}
