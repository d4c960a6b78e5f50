import { useCallback, useLayoutEffect, useRef, type FocusEvent, type KeyboardEvent, type RefObject } from "react";

const ITEM_SELECTOR = "[data-qf-toolbar-item]";

function enabledItems(container: HTMLElement): HTMLButtonElement[] {
  return [...container.querySelectorAll<HTMLButtonElement>(ITEM_SELECTOR)].filter((item) => !item.disabled);
}

function isItem(target: EventTarget | null): target is HTMLButtonElement {
  return target instanceof HTMLElement && target.matches(ITEM_SELECTOR);
}

/** Where an arrow, Home or End key moves from `index` among `count` items; null for other keys. */
export function rovingTarget(key: string, index: number, count: number): number | null {
  if (count === 0) return null;
  switch (key) {
    case "ArrowRight":
      return (index + 1) % count;
    case "ArrowLeft":
      return (index - 1 + count) % count;
    case "Home":
      return 0;
    case "End":
      return count - 1;
    default:
      return null;
  }
}

/**
 * One tab stop for a toolbar: Tab reaches the last focused item (the first enabled one at
 * first), and the arrow keys, Home and End move between the enabled items. The tab stop is
 * placed after every render, so items that appear, vanish or become disabled are followed.
 */
export function useRovingFocus(containerRef: RefObject<HTMLElement | null>) {
  const stop = useRef<HTMLButtonElement | null>(null);

  const placeTabStop = useCallback(() => {
    const container = containerRef.current;
    if (container === null) return;
    const enabled = enabledItems(container);
    const current = stop.current !== null && enabled.includes(stop.current) ? stop.current : (enabled[0] ?? null);
    stop.current = current;
    for (const item of container.querySelectorAll<HTMLButtonElement>(ITEM_SELECTOR)) item.tabIndex = item === current ? 0 : -1;
  }, [containerRef]);

  useLayoutEffect(placeTabStop);

  const onFocus = useCallback(
    (event: FocusEvent<HTMLElement>) => {
      if (!isItem(event.target)) return;
      stop.current = event.target;
      placeTabStop();
    },
    [placeTabStop],
  );

  const onKeyDown = useCallback(
    (event: KeyboardEvent<HTMLElement>) => {
      const container = containerRef.current;
      if (container === null || !isItem(event.target)) return;
      const enabled = enabledItems(container);
      const next = rovingTarget(event.key, enabled.indexOf(event.target), enabled.length);
      if (next === null) return;
      event.preventDefault();
      enabled[next]?.focus();
    },
    [containerRef],
  );

  return { onFocus, onKeyDown };
}
