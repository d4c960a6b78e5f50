/** The parts of the page's timers the idle wait uses. */
export interface IdleTimers {
  setTimeout(handler: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
  requestIdleCallback?: (handler: () => void, options?: { timeout: number }) => number;
  cancelIdleCallback?: (handle: number) => void;
}

/** Quiet time after the image is shown: the history entry and the QR scan run first. */
export const QUIET_DELAY_MS = 2_000;
/** The longest the page waits for an idle period after the quiet time. */
const IDLE_WAIT_LIMIT_MS = 5_000;

/**
 * Runs `task` after the quiet delay, then at the page's next idle period where the web view
 * reports one. Returns what calls the task off.
 */
export function afterQuietMoment(timers: IdleTimers, task: () => void, quietMs = QUIET_DELAY_MS): () => void {
  let idleHandle: number | null = null;
  let cancelled = false;
  const timer = timers.setTimeout(() => {
    if (cancelled) return;
    if (timers.requestIdleCallback === undefined) {
      task();
      return;
    }
    idleHandle = timers.requestIdleCallback(
      () => {
        idleHandle = null;
        if (!cancelled) task();
      },
      { timeout: IDLE_WAIT_LIMIT_MS },
    );
  }, quietMs);
  return () => {
    cancelled = true;
    timers.clearTimeout(timer);
    if (idleHandle !== null) timers.cancelIdleCallback?.(idleHandle);
  };
}
