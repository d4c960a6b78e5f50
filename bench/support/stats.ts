/** Small statistics for benchmark figures: medians and percentiles of samples, ratios as text. */

export function median(values: readonly number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  if (sorted.length === 0) return NaN;
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? (sorted[middle] ?? NaN) : ((sorted[middle - 1] ?? NaN) + (sorted[middle] ?? NaN)) / 2;
}

/** The sample at this share (0..1) of the sorted samples, nearest rank. */
export function percentile(values: readonly number[], share: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(sorted.length * share) - 1))] ?? NaN;
}

/** "median (min–max)" in ms with one decimal. */
export function describeMs(values: readonly number[]): string {
  if (values.length === 0) return "n/a";
  return `${median(values).toFixed(1)} ms (${Math.min(...values).toFixed(1)}–${Math.max(...values).toFixed(1)}, n=${values.length})`;
}

/** A ratio with two decimals and, when a goal is given, whether it is met (never a failure). */
export function describeRatio(value: number, goal?: number): string {
  if (!Number.isFinite(value)) return "n/a";
  const text = value.toFixed(2);
  if (goal === undefined) return text;
  return `${text} (goal ≤ ${goal}: ${value <= goal ? "met" : "NOT met"})`;
}

export function kib(bytes: number): string {
  return `${(bytes / 1024).toFixed(0)} KiB`;
}
