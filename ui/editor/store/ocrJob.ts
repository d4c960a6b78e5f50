/**
 * The one running OCR job of the editor, shared by recognition for copying and the redaction
 * scan: at most one runs, and Stop fires whichever it is.
 */
export interface OcrJobSlot {
  current: AbortController | null;
}

export function createOcrJobSlot(): OcrJobSlot {
  return { current: null };
}
