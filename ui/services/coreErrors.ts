import type { MessageRecord } from "./result";

/** The error text inside a rejected command: a string, or an Error's message. */
function errorText(error: unknown): string | undefined {
  if (typeof error === "string") return error;
  if (error instanceof Error && typeof error.message === "string" && error.message !== "") return error.message;
  if (typeof error === "object" && error !== null && "message" in error) {
    const message = (error as { message: unknown }).message;
    if (typeof message === "string" && message !== "") return message;
  }
  return undefined;
}

function encodedMessage(trimmed: string): MessageRecord | undefined {
  if (!trimmed.startsWith("{")) return undefined;
  let parsed: unknown;
  try {
    parsed = JSON.parse(trimmed);
  } catch {
    return undefined;
  }
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) return undefined;
  const { key, params } = parsed as { key?: unknown; params?: unknown };
  if (typeof key !== "string") return undefined;
  const kept: Record<string, string | number> = {};
  if (typeof params === "object" && params !== null && !Array.isArray(params)) {
    for (const [name, value] of Object.entries(params as Record<string, unknown>)) {
      if (typeof value === "string" || typeof value === "number") kept[name] = value;
    }
  }
  return Object.keys(kept).length > 0 ? { key, params: kept } : { key };
}

/**
 * Turns a command's error reply into a message record: an encoded `{"key","params"}` text
 * becomes that key with its text and number parameters; any other text is shown as it stands;
 * an error without text becomes the caller's fallback sentence.
 */
export function decodeCoreError(error: unknown, fallback: string): MessageRecord {
  const text = errorText(error);
  if (text === undefined) return { key: fallback };
  return encodedMessage(text.trim()) ?? { key: text };
}
