import { useEffect, type KeyboardEvent, type RefObject } from "react";

const FOCUSABLE = [
  "a[href]",
  "button:not([disabled])",
  "input:not([disabled])",
  "select:not([disabled])",
  "textarea:not([disabled])",
  "[tabindex]:not([tabindex='-1'])",
].join(",");

function focusableIn(container: HTMLElement): HTMLElement[] {
  // Controls taken out of the Tab order (the unselected tabs) or hidden are skipped.
  return [...container.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((element) => element.tabIndex >= 0 && element.closest("[hidden]") === null);
}

/** Tab and Shift+Tab at either end of the modal wrap around to the other end. */
export function keepTabInside(modal: HTMLElement, event: KeyboardEvent): void {
  if (event.key !== "Tab") return;
  const controls = focusableIn(modal);
  const head = controls[0];
  const tail = controls.at(-1);
  if (head === undefined || tail === undefined) {
    event.preventDefault();
    return;
  }
  const current = document.activeElement;
  if (event.shiftKey && (current === head || current === modal)) {
    event.preventDefault();
    tail.focus();
  } else if (!event.shiftKey && current === tail) {
    event.preventDefault();
    head.focus();
  }
}

/**
 * While `active`, focus moves into the modal (to the element marked `data-autofocus`, or its
 * first control), and on closing goes back to where it was before.
 */
export function useModalFocus(container: RefObject<HTMLElement | null>, active: boolean): void {
  useEffect(() => {
    const modal = container.current;
    if (!active || modal === null) return undefined;
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const first = modal.querySelector<HTMLElement>("[data-autofocus]") ?? focusableIn(modal)[0] ?? modal;
    first.focus();
    return () => {
      if (previous?.isConnected) previous.focus();
    };
  }, [container, active]);
}
