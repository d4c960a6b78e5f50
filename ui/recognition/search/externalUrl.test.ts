import { describe, expect, it } from "vitest";
import { openExternalUrl } from "./externalUrl";

function opener(shell: boolean, browserAllows = true) {
  const opened: string[] = [];
  const deps = {
    isDesktopShell: () => shell,
    openInShell: async (url: string) => {
      opened.push(`shell ${url}`);
    },
    openInBrowser: (url: string) => {
      opened.push(`browser ${url}`);
      return browserAllows;
    },
  };
  return { deps, opened };
}

describe("openExternalUrl", () => {
  it.each([
    ["  https://example.org/a b ", { ok: true, data: true }, ["shell https://example.org/a%20b"]],
    ["", { ok: false, error: { key: "errors.url_is_required" } }, []],
    ["not a url", { ok: false, error: { key: "errors.invalid_url" } }, []],
    ["ftp://files.example.org/x", { ok: false, error: { key: "errors.only_http_s_urls_can_be_opened" } }, []],
    ["javascript:alert(1)", { ok: false, error: { key: "errors.only_http_s_urls_can_be_opened" } }, []],
  ])("%j", async (url, result, opened) => {
    const { deps, opened: seen } = opener(true);
    expect(await openExternalUrl(url, deps)).toEqual(result);
    expect(seen).toEqual(opened);
  });

  it("outside the shell opens a browsing context and reports a refused one", async () => {
    const blocked = opener(false, false);
    expect(await openExternalUrl("http://example.org", blocked.deps)).toEqual({ ok: false, error: { key: "errors.popup_blocked_while_opening_url" } });
    expect(blocked.opened).toEqual(["browser http://example.org/"]);
  });

  it("shows the shell's refusal", async () => {
    const { deps } = opener(true);
    const refusing = { ...deps, openInShell: async () => Promise.reject(new Error("no browser")) };
    const result = await openExternalUrl("https://example.org", refusing);
    expect(result.ok).toBe(false);
  });
});
