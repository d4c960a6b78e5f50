import { fail, ok, type Result } from "../services/result";

/** A PNG payload long enough to hold at least the PNG signature's Base64. */
export function validatePngBase64(pngBase64: string | null | undefined): Result<true> {
  return typeof pngBase64 === "string" && pngBase64.length >= 8 ? ok(true) : fail("errors.invalid_png_payload");
}
