/**
 * Starts work whose outcome the caller does not wait for. Such work reports through the
 * status message itself; anything it throws is logged instead of becoming an unhandled rejection.
 */
export function runDetached(label: string, start: () => unknown): void {
  const report = (error: unknown) => console.error(`quillframe: ${label} failed`, error);
  try {
    const outcome = start();
    if (outcome instanceof Promise) outcome.catch(report);
  } catch (error) {
    report(error);
  }
}
