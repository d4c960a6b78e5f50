import { targetsTextEntry } from "../canvasKeys";

/** What a key asks of an open crop. */
export type CropKeyAction = "apply" | "cancel";

export interface CropKeyPress {
  readonly key: string;
  readonly defaultPrevented: boolean;
  readonly target: EventTarget | null;
}

/** A button of the crop's own controls (Apply, Cancel): Enter presses it. */
function onCropControl(target: EventTarget | null): boolean {
  if (typeof HTMLElement === "undefined" || !(target instanceof HTMLElement)) return false;
  return target instanceof HTMLButtonElement && target.closest("[data-crop-controls]") !== null;
}

/**
 * Enter applies and Escape cancels an open crop wherever the focus is in the editor, a
 * toolbar button included (the Crop button keeps it after opening the crop). Keys typed into
 * a text field stay there, Enter on the crop's own Apply or Cancel presses that button, and a
 * key another control has already handled (an open menu closing on Escape) is left alone.
 */
export function cropKeyAction(press: CropKeyPress): CropKeyAction | null {
  if (press.defaultPrevented || targetsTextEntry(press.target)) return null;
  if (press.key === "Escape") return "cancel";
  if (press.key === "Enter" && !onCropControl(press.target)) return "apply";
  return null;
}
