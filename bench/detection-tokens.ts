// Sensitive-data detection over OCR words: `detectFromTokens` over 1,000 and 10,000 words of
// screenshot-like text with planted values, beside one plain regular-expression pass (an e-mail
// pattern) over the same joined text in the same run. Growth from 1,000 to 10,000 words should
// stay near 10 (linear); the ratio to the plain pass says what the full detection costs.
// Run: npx vite-node bench/detection-tokens.ts
import { performance } from "node:perf_hooks";
import { detectFromTokens } from "../ui/recognition/detection/detectFromTokens";
import type { OcrWord } from "../ui/recognition/detection/types";

const FILLER = ["Settings", "saved", "to", "the", "Pictures", "folder", "and", "uploaded", "at", "10:30", "on", "Monday", "version", "1.4.2"];
const PLANTED = ["ada.lovelace@example.com", "+48", "601", "234", "567", "4111", "1111", "1111", "1111", "PESEL", "44051401359", "password:", "Tr0ub4dor&3x"];
const WORDS_PER_LINE = 12;

/** `count` words laid out in lines, one planted value group in every 100 words. */
function screenWords(count: number): OcrWord[] {
  const words: OcrWord[] = [];
  for (let i = 0; words.length < count; i++) {
    const group = i % 8 === 0 ? PLANTED : FILLER;
    for (const text of group) {
      if (words.length === count) break;
      const index = words.length;
      const x = 10 + (index % WORDS_PER_LINE) * 90;
      const y = 10 + Math.floor(index / WORDS_PER_LINE) * 30;
      words.push({ text, bbox: { x0: x, y0: y, x1: x + 80, y1: y + 20 } });
    }
  }
  return words;
}

const PLAIN = /[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,}/g;

/** Median time of `run` in milliseconds over enough rounds to last about a second. */
function median(run: () => unknown): number {
  const times: number[] = [];
  const until = performance.now() + 1000;
  while (times.length < 5 || (performance.now() < until && times.length < 200)) {
    const start = performance.now();
    run();
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)] ?? 0;
}

const results = [1000, 10000].map((count) => {
  const words = screenWords(count);
  const text = words.map((word) => word.text).join(" ");
  let found = 0;
  const detection = median(() => (found = detectFromTokens(words).length));
  const plain = median(() => text.match(PLAIN)?.length ?? 0);
  return { count, found, detection, plain };
});

console.log(`bench: machine load ${(await import("node:os")).loadavg().map((n) => n.toFixed(1)).join(" ")}`);
for (const { count, found, detection, plain } of results) {
  console.log(`${count} words: detectFromTokens ${detection.toFixed(2)} ms (${found} matches), plain e-mail regex ${plain.toFixed(3)} ms, ratio ${(detection / plain).toFixed(0)}×`);
}
const [small, large] = results as [(typeof results)[0], (typeof results)[0]];
console.log(`growth 1,000 → 10,000 words: detection ${(large.detection / small.detection).toFixed(1)}× (linear is 10×), plain regex ${(large.plain / small.plain).toFixed(1)}×`);
