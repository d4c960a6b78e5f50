import { pageChannel, type CoreChannel } from "../services/coreChannel";

/** True for a page the shell loaded ahead of time in a hidden standby window. */
export function isStandbyPage(search: string): boolean {
  return new URLSearchParams(search).get("standby") === "1";
}

/**
 * Resolves once the shell hands this page's standby window out. Outside the desktop shell, or
 * when the shell cannot be asked, it resolves at once: the page then starts as any other.
 */
export async function awaitActivation(channel: Pick<CoreChannel, "invoke" | "isDesktopShell"> = pageChannel): Promise<void> {
  if (!channel.isDesktopShell()) return;
  try {
    await channel.invoke("plugin:window|await_activation");
  } catch (error) {
    console.error("quillframe: the standby page could not wait for its window; starting now", error);
  }
}

