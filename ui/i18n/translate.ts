/** Turning messages (a key with parameters, or a plain sentence) into the text shown. */

import type { MessageRecord } from "../services/result";
import { ensureI18n } from "./catalogue";

/**
 * The text of the message's key with its `{{name}}` placeholders filled, parameters inserted
 * as plain text. A key the catalogue does not hold is shown as it stands: that is how plain
 * sentences from the core and the system reach the user.
 */
export function translateMessage(message: MessageRecord): string {
  const catalogue = ensureI18n();
  if (!catalogue.exists(message.key)) return message.key;
  // Parameters go in through `replace` so that names such as `count` or `context` fill their
  // placeholder instead of steering the lookup (plural or context variants).
  return catalogue.t(message.key, { replace: message.params ?? {} });
}

/** The text of a message given either as a record or as a bare key or sentence. */
export function formatUserMessage(message: MessageRecord | string): string {
  return translateMessage(typeof message === "string" ? { key: message } : message);
}
