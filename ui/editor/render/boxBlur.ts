/**
 * Running-sum box blur over RGBA pixels, three passes by default. Each pass blurs the rows into
 * a scratch buffer and then the columns back into the pixels; positions past an edge repeat
 * the edge pixel. The cost per pixel and pass does not depend on the radius.
 */

export const BOX_BLUR_PASSES = 3;

/**
 * Blurs one line of `count` pixels read at `from + i × stride` into `to` at the same offsets.
 * Written as plain loops over the typed arrays: this runs for every pixel of a blur region
 * six times per pass. `average` turns a window sum into the rounded mean.
 */
function blurLine(
  from: Uint8ClampedArray,
  to: Uint8ClampedArray,
  start: number,
  stride: number,
  count: number,
  radius: number,
  average: Uint8Array,
): void {
  const last = count - 1;
  let red = 0;
  let green = 0;
  let blue = 0;
  let alpha = 0;
  for (let position = -radius; position <= radius; position += 1) {
    const offset = start + (position < 0 ? 0 : position > last ? last : position) * stride;
    red += from[offset] as number;
    green += from[offset + 1] as number;
    blue += from[offset + 2] as number;
    alpha += from[offset + 3] as number;
  }
  let offset = start;
  for (let position = 0; position < count; position += 1) {
    to[offset] = average[red] as number;
    to[offset + 1] = average[green] as number;
    to[offset + 2] = average[blue] as number;
    to[offset + 3] = average[alpha] as number;
    const enteringAt = position + radius + 1;
    const leavingAt = position - radius;
    const entering = start + (enteringAt > last ? last : enteringAt) * stride;
    const leaving = start + (leavingAt < 0 ? 0 : leavingAt) * stride;
    red += (from[entering] as number) - (from[leaving] as number);
    green += (from[entering + 1] as number) - (from[leaving + 1] as number);
    blue += (from[entering + 2] as number) - (from[leaving + 2] as number);
    alpha += (from[entering + 3] as number) - (from[leaving + 3] as number);
    offset += stride;
  }
}

/** round(sum / (2r + 1)) for every window sum a channel can reach, so the passes divide by lookup. */
function averageTable(radius: number): Uint8Array {
  const window = 2 * radius + 1;
  const table = new Uint8Array(255 * window + 1);
  for (let sum = 0; sum < table.length; sum += 1) table[sum] = Math.round(sum / window);
  return table;
}

/** Blurs `pixels` (width × height RGBA) in place; a radius of 0 or an empty area leaves them alone. */
export function boxBlurRgba(
  pixels: Uint8ClampedArray,
  width: number,
  height: number,
  radius: number,
  passes: number = BOX_BLUR_PASSES,
): void {
  const r = Math.floor(radius);
  if (r <= 0 || width <= 0 || height <= 0) return;
  const scratch = new Uint8ClampedArray(pixels.length);
  const average = averageTable(r);
  const rowStride = width * 4;
  for (let pass = 0; pass < passes; pass += 1) {
    for (let row = 0; row < height; row += 1) blurLine(pixels, scratch, row * rowStride, 4, width, r, average);
    for (let column = 0; column < width; column += 1) blurLine(scratch, pixels, column * 4, rowStride, height, r, average);
  }
}

/** Radius and margin of the export blur for the output's scales. */
export function exportBlurRadius(sx: number, sy: number): { radius: number; margin: number } {
  const radius = Math.max(2, Math.round((8 * (sx + sy)) / 2));
  return { radius, margin: Math.round(1.5 * radius) };
}
