import { describe, expect, it } from "vitest";
import { afterQuietMoment, type IdleTimers } from "./idleMoment";

/** Timers fired by hand: the pending timeout and idle callbacks, and what was cleared. */
function handTimers(withIdle: boolean) {
  const timeouts = new Map<number, { handler: () => void; ms: number }>();
  const idles = new Map<number, { handler: () => void; timeout: number | undefined }>();
  let next = 0;
  const timers: IdleTimers = {
    setTimeout: (handler, ms) => {
      timeouts.set(++next, { handler, ms });
      return next;
    },
    clearTimeout: (handle) => timeouts.delete(handle as number),
    ...(withIdle
      ? {
          requestIdleCallback: (handler: () => void, options?: { timeout: number }) => {
            idles.set(++next, { handler, timeout: options?.timeout });
            return next;
          },
          cancelIdleCallback: (handle: number) => idles.delete(handle),
        }
      : {}),
  };
  const fire = (pending: Map<number, { handler: () => void }>) => {
    const entries = [...pending.entries()];
    pending.clear();
    for (const [, entry] of entries) entry.handler();
  };
  return { timers, timeouts, idles, fireTimeouts: () => fire(timeouts), fireIdles: () => fire(idles) };
}

describe("afterQuietMoment", () => {
  it("runs the task after the quiet delay where the web view reports no idle periods", () => {
    const hand = handTimers(false);
    let runs = 0;
    afterQuietMoment(hand.timers, () => (runs += 1), 2_000);
    expect([...hand.timeouts.values()].map((entry) => entry.ms)).toEqual([2_000]);
    expect(runs).toBe(0);
    hand.fireTimeouts();
    expect(runs).toBe(1);
  });

  it("waits for the next idle period after the quiet delay, with a limit", () => {
    const hand = handTimers(true);
    let runs = 0;
    afterQuietMoment(hand.timers, () => (runs += 1));
    hand.fireTimeouts();
    expect(runs).toBe(0);
    expect([...hand.idles.values()].map((entry) => entry.timeout)).toEqual([5_000]);
    hand.fireIdles();
    expect(runs).toBe(1);
  });

  it.each([
    ["during the quiet delay", false],
    ["while it waits for an idle period", true],
  ])("never runs the task once called off %s", (_name, afterDelay) => {
    const hand = handTimers(true);
    let runs = 0;
    const callOff = afterQuietMoment(hand.timers, () => (runs += 1));
    if (afterDelay) hand.fireTimeouts();
    callOff();
    expect(hand.timeouts.size + hand.idles.size).toBe(0);
    hand.fireTimeouts();
    hand.fireIdles();
    expect(runs).toBe(0);
  });
});
