import { decodeImageElement } from "../editor/render/imageDecoding";
import { fail, ok, type Result } from "../services/result";
import { extensionFromPath, mimeFromDataUrl, validateImageFile } from "./imageImportRules";

const PNG_TYPE = "image/png";

function messageOf(error: unknown, fallback: string): string {
  return error instanceof Error && error.message !== "" ? error.message : fallback;
}

/** Reads the whole file as a data URL; the URL's type is the one the file declares. */
export function readFileAsDataUrl(file: Blob): Promise<Result<string>> {
  return new Promise((resolve) => {
    const reader = new FileReader();
    reader.onload = () => resolve(typeof reader.result === "string" ? ok(reader.result) : fail("Invalid file"));
    reader.onerror = () => resolve(fail("Failed to read file"));
    reader.readAsDataURL(file);
  });
}

/** Re-encodes any decodable image as PNG at its natural size; PNG data URLs pass through unchanged. */
export async function normalizeToPngDataUrl(dataUrl: string): Promise<Result<string>> {
  if (dataUrl.trim() === "") return fail("errors.invalid_image_data");
  if (mimeFromDataUrl(dataUrl) === PNG_TYPE) return ok(dataUrl);
  try {
    const image = await decodeImageElement(dataUrl);
    if (image === null) return fail("Failed to load image");
    const canvas = document.createElement("canvas");
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const context = canvas.getContext("2d");
    if (context === null) return fail("errors.canvas_unavailable");
    context.drawImage(image, 0, 0);
    return ok(canvas.toDataURL(PNG_TYPE));
  } catch (error) {
    return fail(messageOf(error, "Failed to normalize image"));
  }
}

/** Validates, reads and converts an image file to a PNG data URL; the first failure is returned. */
export async function prepareImportedImageFile(file: File | null | undefined): Promise<Result<string>> {
  const valid = validateImageFile(file);
  if (!valid.ok) return valid;
  const read = await readFileAsDataUrl(valid.data);
  return read.ok ? normalizeToPngDataUrl(read.data) : read;
}

/** Opening image files in the editor (or as the watermark): type check and PNG conversion. */
export const imageImportService = {
  extensionFromPath,
  mimeFromDataUrl,
  validateImageFile,
  readFileAsDataUrl,
  normalizeToPngDataUrl,
  prepareImportedImageFile,
};
