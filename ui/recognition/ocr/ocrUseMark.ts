/** The profile's mark that text recognition has read an image before; it decides whether the engine is warmed up. */
export const OCR_USED_KEY = "quillframe.ocr.used";

export interface MarkStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

/** False where storage is missing or blocked: no mark, no warm-up. */
export function ocrUsedBefore(storage: () => MarkStorage | undefined): boolean {
  try {
    return storage()?.getItem(OCR_USED_KEY) === "1";
  } catch {
    return false;
  }
}

export function markOcrUsed(storage: () => MarkStorage | undefined): void {
  try {
    storage()?.setItem(OCR_USED_KEY, "1");
  } catch {
    // Without storage the next session simply starts cold.
  }
}
