import { shouldRunOcrAfterCapture } from "../../settings/derivedRules";
import type { ImageLoadFollower } from "./ports";

/**
 * Runs the redaction scan on a fresh capture when the settings ask for it, in the style chosen
 * for automatic redaction; the mode of the redaction tools stays as it is. A load that another
 * has replaced by then is not scanned.
 */
export const autoRedactionFollower: ImageLoadFollower = async (load, store) => {
  const state = store.getState();
  if (state.loadCounter !== load.loadCounter || !shouldRunOcrAfterCapture(state.settings, load.source)) return;
  await state.scanImageForSensitiveData(state.settings.autoOcrRedactionMode);
};
