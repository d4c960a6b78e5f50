import { describe, expect, it } from "vitest";
import type { CoreChannel } from "../services/coreChannel";
import { keepOverlayStandbyInStep } from "./overlayStandby";

function settingsStore(initial: boolean) {
  let state = { settings: { overrideSystemScreenshotUi: initial, theme: "dark" } };
  const listeners = new Set<() => void>();
  return {
    getState: () => state,
    subscribe: (listener: () => void) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    set(settings: Partial<typeof state.settings>) {
      state = { settings: { ...state.settings, ...settings } };
      listeners.forEach((listener) => listener());
    },
  };
}

function recordingChannel(desktopShell: boolean, failures: number[] = []) {
  const calls: unknown[] = [];
  const channel = {
    isDesktopShell: () => desktopShell,
    invoke: (command: string, args: unknown) => {
      calls.push([command, args]);
      return failures.includes(calls.length) ? Promise.reject(new Error("no core")) : Promise.resolve(null);
    },
  } as unknown as CoreChannel;
  return { channel, calls };
}

const standby = (enabled: boolean) => ["plugin:window|set_overlay_standby", { enabled }];

describe("keepOverlayStandbyInStep", () => {
  it("tells the core at start and whenever the capture mode changes, not on other settings", () => {
    const store = settingsStore(true);
    const { channel, calls } = recordingChannel(true);
    const stop = keepOverlayStandbyInStep(store, channel);
    store.set({ theme: "light" });
    store.set({ overrideSystemScreenshotUi: false });
    store.set({ overrideSystemScreenshotUi: false, theme: "dark" });
    store.set({ overrideSystemScreenshotUi: true });
    stop();
    store.set({ overrideSystemScreenshotUi: false });
    expect(calls).toEqual([standby(true), standby(false), standby(true)]);
  });

  it("tries again at the next change after the core refused, and does nothing outside the shell", async () => {
    const store = settingsStore(false);
    const { channel, calls } = recordingChannel(true, [1]);
    keepOverlayStandbyInStep(store, channel);
    await Promise.resolve();
    store.set({ theme: "light" });
    expect(calls).toEqual([standby(false), standby(false)]);

    const outside = recordingChannel(false);
    keepOverlayStandbyInStep(settingsStore(true), outside.channel);
    expect(outside.calls).toEqual([]);
  });
});
