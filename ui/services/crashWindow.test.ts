import type { CommandName } from "./commands";
import { fakeInvoke } from "./fakeInvoke";
import { CRASH_WINDOW_OPTIONS, openCrashWindow } from "./crashWindow";

function channel(label: string, exists: Record<string, boolean>, create: () => unknown = () => null) {
  const calls: Array<[CommandName, Record<string, unknown> | undefined]> = [];
  const invoke = fakeInvoke((cmd, args) => {
    calls.push([cmd, args]);
    if (cmd === "plugin:window|exists") return exists[String(args?.label)] ?? false;
    if (cmd === "plugin:window|create") return create();
    return null;
  });
  return { calls, channel: { invoke, isDesktopShell: () => true, currentWindowLabel: () => label } };
}

describe("opening the crash window", () => {
  it("hides the crashed window, closes the overlay and creates the crash window", async () => {
    const { calls, channel: shell } = channel("main", { "capture-overlay": true });
    await openCrashWindow(shell);
    expect(calls.filter(([cmd]) => cmd !== "plugin:window|exists")).toEqual([
      ["plugin:window|hide", { label: "main" }],
      ["plugin:window|close", { label: "capture-overlay" }],
      ["plugin:window|create", CRASH_WINDOW_OPTIONS],
    ]);
  });

  it("brings an existing crash window forward instead of opening a second", async () => {
    const { calls, channel: shell } = channel("main", { "crash-report": true });
    await openCrashWindow(shell);
    expect(calls.map(([cmd]) => cmd)).toEqual(["plugin:window|exists", "plugin:window|show", "plugin:window|set_focus", "plugin:window|hide"]);
  });

  it("does nothing from the crash window itself, and opens once while a creation runs", async () => {
    const own = channel("crash-report", {});
    await openCrashWindow(own.channel);
    expect(own.calls).toEqual([]);

    const slow = channel("main", {}, () => new Promise(() => undefined));
    const first = openCrashWindow(slow.channel, 20);
    await openCrashWindow(slow.channel, 20);
    await expect(first).resolves.toBeUndefined();
    expect(slow.calls.filter(([cmd]) => cmd === "plugin:window|create")).toHaveLength(1);
  });
});
