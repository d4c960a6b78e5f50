import { describe, expect, it, vi } from "vitest";
import { afterImageShown, waitForImageShown } from "./imageShown";

/** A clock that only moves when the code under test sleeps. */
function fakeClock() {
  let time = 0;
  return { now: () => time, sleep: (ms: number) => ((time += ms), Promise.resolve()), elapsed: () => time };
}

describe("waiting for the image to be shown", () => {
  it("waits until the probe sees the image, then one more frame", async () => {
    const clock = fakeClock();
    const probe = vi.fn((url: string) => url === "data:a" && clock.elapsed() >= 48);
    await waitForImageShown("data:a", probe, { pollMs: 16, now: clock.now, sleep: clock.sleep });
    expect(clock.elapsed()).toBe(64);
  });

  it("waits for the painted step once the image is shown, and only then", async () => {
    const clock = fakeClock();
    const steps: string[] = [];
    const painted = vi.fn(async (url: string) => void steps.push(`painted ${url} at ${clock.elapsed()}`));
    await waitForImageShown("data:a", () => clock.elapsed() >= 32, { pollMs: 16, now: clock.now, sleep: clock.sleep, painted });
    expect(steps).toEqual(["painted data:a at 32"]);
    expect(clock.elapsed()).toBe(32);
  });

  it("gives up waiting at the timeout, so the follow-up still runs", async () => {
    const clock = fakeClock();
    await waitForImageShown("data:a", () => false, { pollMs: 100, timeoutMs: 1000, now: clock.now, sleep: clock.sleep });
    expect(clock.elapsed()).toBe(1000);
  });

  it("starts the follow-up only after the image is shown, with the load's event and store", async () => {
    const clock = fakeClock();
    const order: string[] = [];
    let shown = false;
    const follower = vi.fn(() => void order.push("follow-up"));
    const held = afterImageShown(follower, () => shown, {
      now: clock.now,
      sleep: (ms) => {
        order.push("waiting");
        shown = true;
        return clock.sleep(ms);
      },
    });
    const event = { dataUrl: "data:a", width: 1, height: 1, source: "capture", loadCounter: 1 } as const;
    const store = {} as never;
    await held(event, store);
    expect(order).toEqual(["waiting", "waiting", "follow-up"]);
    expect(follower).toHaveBeenCalledWith(event, store);
  });
});
