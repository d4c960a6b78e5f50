import { useLayoutEffect, useRef, useState, type RefObject } from "react";

/** Space kept free between a floating bar and the sides of the area it floats over. */
const SIDE_MARGIN = 12;

export interface BarFit {
  /** The bar does not fit at full density and uses its compact one. */
  readonly compact: boolean;
  /** Width in CSS pixels the bar may take; null until measured. */
  readonly room: number | null;
}

const FULL_DENSITY: BarFit = { compact: false, room: null };

/**
 * Fits a floating bar to the area it floats over: the positioned box its floating container is
 * placed in. A bar wider than that area switches to its compact density; the width it needed
 * at full density is remembered, so it grows back once the area is wide enough again. In the
 * compact density the bar is also held to the area's width and wraps as a last resort.
 */
export function useFitToArea(barRef: RefObject<HTMLElement | null>): BarFit {
  const [fit, setFit] = useState<BarFit>(FULL_DENSITY);
  const fullWidth = useRef(0);

  useLayoutEffect(() => {
    const bar = barRef.current;
    const area = bar?.parentElement?.offsetParent;
    if (bar === null || bar === undefined || !(area instanceof HTMLElement) || typeof ResizeObserver === "undefined") return undefined;
    const measure = () => {
      const room = area.clientWidth - 2 * SIDE_MARGIN;
      if (bar.dataset.density !== "compact") fullWidth.current = bar.offsetWidth;
      const compact = fullWidth.current > room;
      setFit((previous) => (previous.compact === compact && previous.room === room ? previous : { compact, room }));
    };
    const observer = new ResizeObserver(measure);
    observer.observe(area);
    observer.observe(bar);
    return () => observer.disconnect();
  }, [barRef]);

  return fit;
}

/** The attributes that apply a fit to the bar's element. */
export function fitAttributes(fit: BarFit) {
  return {
    "data-density": fit.compact ? "compact" : "full",
    style: fit.compact && fit.room !== null ? { maxWidth: `${fit.room}px` } : undefined,
  };
}
