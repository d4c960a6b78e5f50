/**
 * Every time limit of the end-to-end suite is a multiple of QUILLFRAME_TEST_TIME_SCALE (1 when
 * unset): a slow or busy machine runs the same tests with longer limits, never with other waits.
 */
export function timeScale(): number {
  const text = process.env.QUILLFRAME_TEST_TIME_SCALE;
  if (text === undefined || text === "") return 1;
  const scale = Number(text);
  if (!Number.isFinite(scale) || scale <= 0) throw new Error(`QUILLFRAME_TEST_TIME_SCALE must be a positive number, got "${text}"`);
  return scale;
}

/** `ms` milliseconds on this machine: the limit scaled by `timeScale`. */
export function scaled(ms: number): number {
  return Math.round(ms * timeScale());
}

/**
 * Lets `ms` (scaled) pass. Only for checks that something does NOT happen: waiting for something
 * to happen is `waitFor`'s job.
 */
export function quietPeriod(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, scaled(ms)));
}
