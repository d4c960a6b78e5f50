const DEFAULT_UPLOAD_NAME = "quillframe.png";

/** The bytes of a standard Base64 text. */
export function base64ToBytes(text: string): Uint8Array<ArrayBuffer> {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let index = 0; index < binary.length; index += 1) bytes[index] = binary.charCodeAt(index);
  return bytes;
}

/** The multipart file name: the trimmed option, or "quillframe.png" when absent or blank. */
export function uploadFileName(filename: string | undefined): string {
  const trimmed = filename?.trim() ?? "";
  return trimmed === "" ? DEFAULT_UPLOAD_NAME : trimmed;
}

/** Appends the PNG as a file part of type image/png. */
export function appendPng(form: FormData, field: string, pngBase64: string, filename: string): void {
  form.append(field, new Blob([base64ToBytes(pngBase64)], { type: "image/png" }), filename);
}
