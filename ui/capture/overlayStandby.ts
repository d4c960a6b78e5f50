import type { CoreChannel } from "../services/coreChannel";

/** What the standby wiring reads from the main window's store. */
export interface OverlayStandbySettingsSource {
  getState(): { readonly settings: { readonly overrideSystemScreenshotUi: boolean } };
  subscribe(listener: () => void): () => void;
}

/**
 * Keeps the core's hidden standby overlay window in step with the capture mode: prepared while
 * captures go through Quillframe's overlay, destroyed (and its memory given back) while they go
 * through the desktop's own screenshot tool. Tells the core now and at every change of the
 * setting; returns the function that stops listening.
 */
export function keepOverlayStandbyInStep(store: OverlayStandbySettingsSource, channel: CoreChannel): () => void {
  if (!channel.isDesktopShell()) return () => undefined;
  let told: boolean | undefined;
  const tell = () => {
    const enabled = store.getState().settings.overrideSystemScreenshotUi;
    if (enabled === told) return;
    told = enabled;
    channel.invoke("plugin:window|set_overlay_standby", { enabled }).catch(() => {
      // The next change tries again; without a standby window the overlay loads its page when opened.
      told = undefined;
    });
  };
  tell();
  return store.subscribe(tell);
}
