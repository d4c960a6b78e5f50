/** Every 16th pixel is sampled; samples more transparent than this are skipped. */
const SAMPLE_STEP = 16;
const MIN_SAMPLE_ALPHA = 128;
/** Images whose mean sampled luminance is below this are inverted before recognition. */
export const DARK_LUMINANCE_LIMIT = 110;

/** Mean luminance of pixels 0, 16, 32, … of RGBA data, skipping translucent ones; null without a sample. */
export function meanSampledLuminance(rgba: ArrayLike<number>): number | null {
  let total = 0;
  let samples = 0;
  const pixelCount = Math.floor(rgba.length / 4);
  for (let pixel = 0; pixel < pixelCount; pixel += SAMPLE_STEP) {
    const offset = pixel * 4;
    if ((rgba[offset + 3] ?? 0) < MIN_SAMPLE_ALPHA) continue;
    total += 0.299 * (rgba[offset] ?? 0) + 0.587 * (rgba[offset + 1] ?? 0) + 0.114 * (rgba[offset + 2] ?? 0);
    samples += 1;
  }
  return samples === 0 ? null : total / samples;
}

export function isDarkImage(rgba: ArrayLike<number>): boolean {
  const mean = meanSampledLuminance(rgba);
  return mean !== null && mean < DARK_LUMINANCE_LIMIT;
}

/** Inverts red, green and blue of every pixel in place; alpha stays. */
export function invertRgbInPlace(rgba: Uint8ClampedArray): void {
  for (let offset = 0; offset + 3 < rgba.length; offset += 4) {
    for (let channel = offset; channel < offset + 3; channel += 1) rgba[channel] = 255 - (rgba[channel] ?? 0);
  }
}
