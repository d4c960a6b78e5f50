import { invoke, isDesktopShell } from "./bridge";

/** The version a page shows outside the desktop shell, where no program is installed. */
export const WEB_VERSION = "0.0.0-web";

/** The installed program's version; "unknown" when the shell cannot say. Never rejects. */
export async function readInstalledVersion(): Promise<string> {
  if (!isDesktopShell()) return WEB_VERSION;
  try {
    const version = await invoke("plugin:app|version");
    return typeof version === "string" && version !== "" ? version : "unknown";
  } catch {
    return "unknown";
  }
}
