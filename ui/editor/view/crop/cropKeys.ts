import { targetsTextEntry } from "../canvasKeys";

/** What a key asks of an open crop. */
export type CropKeyAction = "apply" | "cancel";

export interface CropKeyPress {
  readonly key: string;
  readonly defaultPrevented: boolean;
  readonly target: EventTarget | null;
}

/** A control that answers Enter itself (a button presses, a link opens, a list picks). */
function activatesOnEnter(target: EventTarget | null): boolean {
  if (typeof HTMLElement === "undefined" || !(target instanceof HTMLElement)) return false;
  return target instanceof HTMLButtonElement || target instanceof HTMLAnchorElement || target instanceof HTMLSelectElement;
}

/**
 * Enter applies and Escape cancels an open crop. Keys typed into a text field stay there,
 * Enter on a focused button presses that button instead, and a key another control has
 * already handled (an open menu closing on Escape) is left alone.
 */
export function cropKeyAction(press: CropKeyPress): CropKeyAction | null {
  if (press.defaultPrevented || targetsTextEntry(press.target)) return null;
  if (press.key === "Escape") return "cancel";
  if (press.key === "Enter" && !activatesOnEnter(press.target)) return "apply";
  return null;
}
