/** The tray menu's labels in the interface language, sent to the core that owns the menu. */

import { translateMessage } from "../i18n/translate";
import { pageChannel, type CoreChannel } from "../services/coreChannel";

/** The four menu labels, named as the core's menu items are. */
export interface TrayLabelPayload {
  show: string;
  capture: string;
  captureDelay: string;
  quit: string;
}

export function trayLabels(): TrayLabelPayload {
  const text = (key: string) => translateMessage({ key });
  return {
    show: text("tray.show"),
    capture: text("tray.capture"),
    captureDelay: text("tray.captureDelay"),
    quit: text("tray.quit"),
  };
}

/**
 * Relabels the tray menu in the current language. A failure is ignored: the menu keeps its
 * previous labels and the next language change tries again. Outside the shell there is no tray.
 */
export async function syncTrayLabels(channel: CoreChannel = pageChannel): Promise<void> {
  if (!channel.isDesktopShell()) return;
  try {
    await channel.invoke("update_tray_labels", { labels: trayLabels() });
  } catch {
    // see above
  }
}
