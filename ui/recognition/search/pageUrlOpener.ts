// The page's URL opener: the shell's opener inside the app, a new browsing context elsewhere.
import { pageChannel } from "../../services/coreChannel";
import type { UrlOpenerDeps } from "./externalUrl";

function openBrowsingContext(url: string): boolean {
  const link = document.createElement("a");
  link.href = url;
  link.target = "_blank";
  link.rel = "noopener noreferrer";
  link.click();
  return true;
}

export const pageUrlOpener: UrlOpenerDeps = {
  isDesktopShell: pageChannel.isDesktopShell,
  openInShell: async (url) => {
    await pageChannel.invoke("plugin:opener|open_url", { url });
  },
  openInBrowser: openBrowsingContext,
};
