import type { HttpPost } from "./crashSend";

/**
 * The program's HTTP client for the crash service. The shell offers none to pages in this
 * build, so the crash window says it cannot send and keeps the report.
 */
export function crashHttpClient(): HttpPost | null {
  return null;
}
