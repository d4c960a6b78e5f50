/** Resolves after `ms` milliseconds. */
export function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/** Marks a wait that ran out; `withTimeout` rejects with it. */
export class TimeoutError extends Error {}

/**
 * Settles like `work`, or rejects with a `TimeoutError` carrying `message` when `work` has
 * not settled within `ms` milliseconds. The timer is cleared either way.
 */
export function withTimeout<T>(work: Promise<T>, ms: number, message: string): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const expiry = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new TimeoutError(message)), ms);
  });
  return Promise.race([work, expiry]).finally(() => clearTimeout(timer));
}
