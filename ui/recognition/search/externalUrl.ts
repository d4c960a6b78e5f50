import { decodeCoreError } from "../../services/coreErrors";
import { fail, failWith, ok, type Result } from "../../services/result";

export interface UrlOpenerDeps {
  readonly isDesktopShell: () => boolean;
  /** The shell's URL opener, which hands the address to the desktop's default browser. */
  readonly openInShell: (url: string) => Promise<void>;
  /** Opens a new browsing context with no opener and no referrer; false when it was refused. */
  readonly openInBrowser: (url: string) => boolean;
}

/** The text as an absolute http(s) URL, or null. */
export function parseHttpUrl(text: string): URL | null {
  try {
    const url = new URL(text.trim());
    return url.protocol === "http:" || url.protocol === "https:" ? url : null;
  } catch {
    return null;
  }
}

export async function openExternalUrl(url: string, deps: UrlOpenerDeps): Promise<Result<true>> {
  const trimmed = url.trim();
  if (trimmed === "") return fail("errors.url_is_required");
  let parsed: URL;
  try {
    parsed = new URL(trimmed);
  } catch {
    return fail("errors.invalid_url");
  }
  if (parsed.protocol !== "http:" && parsed.protocol !== "https:") return fail("errors.only_http_s_urls_can_be_opened");
  try {
    if (deps.isDesktopShell()) {
      await deps.openInShell(parsed.href);
      return ok(true);
    }
    return deps.openInBrowser(parsed.href) ? ok(true) : fail("errors.popup_blocked_while_opening_url");
  } catch (error) {
    return failWith(decodeCoreError(error, "Failed to open URL"));
  }
}
