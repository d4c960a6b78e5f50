import { useCallback, useEffect, useRef, useState } from "react";

/** How long a hover-opened menu stays after the pointer has left both its button and itself. */
export const MENU_CLOSE_DELAY_MS = 280;

/**
 * Open state of a menu that opens on hover and on press. Leaving starts the closing delay,
 * re-entering cancels it; `beforeClose` runs just before a delayed close takes effect.
 */
export function useHoverMenu(beforeClose: () => void = () => undefined) {
  const [open, setOpenState] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const beforeCloseRef = useRef(beforeClose);
  useEffect(() => {
    beforeCloseRef.current = beforeClose;
  });

  const cancelClosing = useCallback(() => {
    if (timer.current === null) return;
    clearTimeout(timer.current);
    timer.current = null;
  }, []);

  useEffect(() => cancelClosing, [cancelClosing]);

  const setOpen = useCallback(
    (next: boolean) => {
      cancelClosing();
      setOpenState(next);
    },
    [cancelClosing],
  );

  const pointerEntered = useCallback(() => setOpen(true), [setOpen]);

  const pointerLeft = useCallback(() => {
    cancelClosing();
    timer.current = setTimeout(() => {
      timer.current = null;
      beforeCloseRef.current();
      setOpenState(false);
    }, MENU_CLOSE_DELAY_MS);
  }, [cancelClosing]);

  return { open, setOpen, pointerEntered, pointerLeft };
}
