/** AI endpoint addresses that stay on this machine. */

import { DEFAULT_OLLAMA_URL } from "./settingsModel";

const LOOPBACK_HOSTS = new Set(["localhost", "127.0.0.1", "::1", "[::1]"]);

/** True for an absolute http(s) address whose host is this machine. */
export function isLoopbackAiUrl(url: string): boolean {
  const trimmed = url.trim();
  if (trimmed === "") return false;
  let parsed: URL;
  try {
    parsed = new URL(trimmed);
  } catch {
    return false;
  }
  if (parsed.protocol !== "http:" && parsed.protocol !== "https:") return false;
  return LOOPBACK_HOSTS.has(parsed.hostname.toLowerCase());
}

/** A loopback address without trailing slashes; anything else becomes the default local Ollama address. */
export function normalizeLocalOllamaUrl(url: string): string {
  const trimmed = url.trim();
  if (!isLoopbackAiUrl(trimmed)) return DEFAULT_OLLAMA_URL;
  return trimmed.replace(/\/+$/, "");
}
