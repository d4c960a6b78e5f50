/**
 * Named points on the page's performance timeline while an image loads ("quillframe:" and the
 * step), read by the benchmarks to see where the time goes; they cost nothing otherwise.
 */
export const LOAD_MARK_PREFIX = "quillframe:";

export function markLoadStep(step: string): void {
  if (typeof performance !== "undefined" && typeof performance.mark === "function") performance.mark(LOAD_MARK_PREFIX + step);
}
