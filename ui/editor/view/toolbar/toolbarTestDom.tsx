// Rendering the toolbars into jsdom for their tests, with the real editor store.
import { act, type ReactElement } from "react";
import { createRoot, type Root } from "react-dom/client";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
let container: HTMLElement | null = null;

export function renderInto(element: ReactElement): HTMLElement {
  container = document.createElement("div");
  document.body.appendChild(container);
  root = createRoot(container);
  act(() => root?.render(element));
  return container;
}

export function unmount(): void {
  act(() => root?.unmount());
  container?.remove();
  root = null;
  container = null;
}

export function byLabel(label: string): HTMLElement {
  const found = container?.querySelector<HTMLElement>(`[aria-label="${label.replaceAll('"', '\\"')}"]`);
  if (found === null || found === undefined) throw new Error(`nothing labelled "${label}"`);
  return found;
}

export const click = (element: HTMLElement) => act(() => element.click());

/** A mouse moving from `from` onto `to`, as React's enter and leave events see it. */
export function moveMouse(from: Element, to: Element): void {
  act(() => {
    from.dispatchEvent(new MouseEvent("mouseout", { bubbles: true, relatedTarget: to }));
    to.dispatchEvent(new MouseEvent("mouseover", { bubbles: true, relatedTarget: from }));
  });
}

export function pressKey(target: Element, key: string): void {
  act(() => {
    target.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));
  });
}

/** Picks an option of a list the way the browser reports it: a new value and a change event. */
export function choose(select: HTMLSelectElement, value: string): void {
  act(() => {
    select.value = value;
    select.dispatchEvent(new Event("change", { bubbles: true }));
  });
}

export const pressedLabels = (scope: ParentNode) =>
  [...scope.querySelectorAll('[aria-pressed="true"]')].map((element) => element.getAttribute("aria-label"));
