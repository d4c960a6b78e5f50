import { CLIPBOARD_CLEAR_DELAY_MS, CLIPBOARD_CLEAR_DELAY_OVERRIDE_KEY, clipboardClearDelayMs } from "./clearDelay";
import { createClipboardClearer } from "./clipboardClearer";

const storing = (text: string | null) => () => ({
  getItem: (key: string) => (key === CLIPBOARD_CLEAR_DELAY_OVERRIDE_KEY ? text : null),
});

describe("the delay of the timed clipboard clear", () => {
  it.each([
    ["no override", null, CLIPBOARD_CLEAR_DELAY_MS],
    ["a short override", "1500", 1500],
    ["blanks around the number", " 250 ", 250],
    ["the full minute", "60000", 60000],
    ["zero", "0", CLIPBOARD_CLEAR_DELAY_MS],
    ["longer than a minute", "60001", CLIPBOARD_CLEAR_DELAY_MS],
    ["a negative number", "-5", CLIPBOARD_CLEAR_DELAY_MS],
    ["a fraction", "1.5", CLIPBOARD_CLEAR_DELAY_MS],
    ["text", "soon", CLIPBOARD_CLEAR_DELAY_MS],
    ["an empty text", "", CLIPBOARD_CLEAR_DELAY_MS],
  ])("with %s is %s", (_case, stored, expected) => {
    expect(clipboardClearDelayMs(storing(stored))).toBe(expected);
  });

  it("is the full minute where there is no storage or it cannot be reached", () => {
    expect(clipboardClearDelayMs(() => undefined)).toBe(CLIPBOARD_CLEAR_DELAY_MS);
    expect(
      clipboardClearDelayMs(() => {
        throw new Error("storage blocked");
      }),
    ).toBe(CLIPBOARD_CLEAR_DELAY_MS);
  });

  it("is read again by each arm of the clearer", () => {
    let stored = "1500";
    const delays: number[] = [];
    const clearer = createClipboardClearer({
      isAvailable: () => true,
      readFingerprint: () => Promise.resolve(null),
      clear: () => Promise.resolve(),
      setTimer: (_run, delay) => delays.push(delay),
      clearTimer: () => undefined,
      delayMs: () => clipboardClearDelayMs(() => ({ getItem: () => stored })),
    });
    clearer.arm("1x1:abc");
    stored = "bad";
    clearer.arm("1x1:abc");
    clearer.arm(null);
    expect(delays).toEqual([1500, CLIPBOARD_CLEAR_DELAY_MS]);
  });
});
