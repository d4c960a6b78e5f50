import { fail, ok, type Result } from "../../services/result";

const LENS_UPLOAD_BY_URL = "https://lens.google.com/uploadbyurl";

/** The Google Lens page that looks up the picture at a public http(s) address. */
export function buildGoogleLensUrl(publicUrl: string): Result<string> {
  const trimmed = publicUrl.trim();
  if (trimmed === "") return fail("errors.public_image_url_is_required");
  let parsed: URL;
  try {
    parsed = new URL(trimmed);
  } catch {
    return fail("errors.public_image_url_is_invalid");
  }
  if (parsed.protocol !== "http:" && parsed.protocol !== "https:") return fail("errors.public_image_url_must_be_http_s");
  return ok(`${LENS_UPLOAD_BY_URL}?url=${encodeURIComponent(trimmed)}`);
}
