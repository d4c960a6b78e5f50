import type { MessageRecord } from "../services/result";

/**
 * How long a status message stays: `progress` while its work runs (until the next message
 * replaces it), `information` for a few seconds, `error` until the user dismisses it or
 * another message replaces it.
 */
export type StatusKind = "progress" | "information" | "error";

/** Messages that stand for work still under way. */
const PROGRESS_KEYS: ReadonlySet<string> = new Set([
  "status.capturing_in_seconds_s",
  "status.copying",
  "status.exporting",
  "status.opening_google_lens",
  "status.preparing_capture",
  "status.printing",
  "status.redacting",
  "status.running_ocr",
  "status.running_ocr_ai",
  "status.select_a_region_on_your_screen",
  "status.uploading",
  "status.uploading_image_for_google_lens",
  "status.waiting_for_ai_redaction",
]);

/** Status texts that report a failure. */
const FAILURE_KEYS: ReadonlySet<string> = new Set([
  "status.failed_to_load_image",
  "status.google_lens_search_failed",
  "status.upload_failed",
  "status.ocr_found_count_item_s_ai_error_error",
  "status.redacted_count_item_s_ai_error_error",
]);

/**
 * The kind of a status message. Catalogue keys under "status." report progress or outcomes;
 * everything else (keys under "errors.", and plain sentences, which come from failures that
 * the catalogue does not name) is an error.
 */
export function statusKind(message: MessageRecord): StatusKind {
  const { key } = message;
  if (PROGRESS_KEYS.has(key)) return "progress";
  if (FAILURE_KEYS.has(key) || !key.startsWith("status.")) return "error";
  return "information";
}
