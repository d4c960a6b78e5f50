import { describe, expect, it } from "vitest";
import { fail, ok, type MessageRecord } from "../services/result";
import { createCaptureHotkeyRegistry, type GlobalShortcutShell } from "./captureHotkeyRegistry";
import { printOverrideArgs } from "./printScreenOverride";
import { createCaptureShortcutSetup, OVERRIDE_FAILED_STATUS, type SessionFacts, type ShortcutSettings } from "./captureShortcutSetup";

const SETTINGS: ShortcutSettings = {
  overwritePrintScreen: true,
  overrideSystemScreenshotUi: true,
  showAppAfterCapture: true,
  captureHotkey: "Control+Shift+S",
};

interface Options {
  facts?: SessionFacts;
  overrideWorks?: boolean;
  supported?: boolean;
  /** Shell calls wait a turn, as the real bridge does; chained runs then overlap in time. */
  slow?: boolean;
  /** Shortcuts another program holds: registering them fails. */
  taken?: readonly string[];
}

function harness({ facts = { os: "linux", isWayland: false }, overrideWorks = true, supported = true, slow = false, taken = [] }: Options = {}) {
  const held: string[] = [];
  const log: string[] = [];
  let unavailable: boolean | null = null;
  const statuses: MessageRecord[] = [];
  const turn = () => (slow ? new Promise((resolve) => setTimeout(resolve, 1)) : Promise.resolve());
  const shell: GlobalShortcutShell = {
    isAvailable: () => supported,
    register: async (shortcut) => {
      await turn();
      if (taken.includes(shortcut)) throw new Error(`Shortcut "${shortcut}" is already taken by another application`);
      held.push(shortcut);
    },
    unregister: async (shortcut) => {
      await turn();
      held.splice(held.indexOf(shortcut), 1);
    },
    isRegistered: async (shortcut) => held.includes(shortcut),
    listen: async () => () => undefined,
  };
  let watching = false;
  const setup = createCaptureShortcutSetup({
    refreshEnvironment: async () => facts,
    applyPrintOverride: async (settings) => {
      await turn();
      const { enabled, customBinding } = printOverrideArgs(settings);
      log.push(`override ${enabled} ${customBinding}`);
      return overrideWorks ? ok(true) : fail("GNOME refused");
    },
    registry: createCaptureHotkeyRegistry(shell),
    watcher: {
      start: async () => {
        log.push("watch");
        watching = true;
      },
      stopWatcher: () => {
        watching = false;
      },
      isRunning: () => watching,
      pollOnce: async () => void log.push("poll"),
    },
    startCapture: () => log.push("capture"),
    pickup: () => true,
    setHotkeyUnavailable: (flag) => (unavailable = flag),
    showStatus: (message) => statuses.push(message),
  });
  return { setup, held, log, statuses, unavailable: () => unavailable, watching: () => watching };
}

describe("captureShortcutSetup", () => {
  it("on X11 with Print Screen taken over registers PrintScreen, then the capture shortcut", async () => {
    const h = harness();
    h.setup.start(SETTINGS);
    await h.setup.settled();
    expect(h.held).toEqual(["PrintScreen", "Control+Shift+S"]);
    expect(h.log).toEqual(["override true <Control><Shift>s"]);
    expect(h.unavailable()).toBe(false);
  });

  it.each([
    [true, false, []],
    [false, true, [OVERRIDE_FAILED_STATUS]],
  ])("on Wayland with only PrintScreen, override working %s: unavailable %s", async (overrideWorks, flag, statuses) => {
    const h = harness({ facts: { os: "linux", isWayland: true }, overrideWorks });
    h.setup.start({ ...SETTINGS, captureHotkey: "PrintScreen" });
    await h.setup.settled();
    expect(h.held).toEqual([]);
    expect(h.unavailable()).toBe(flag);
    expect(h.statuses).toEqual(statuses);
  });

  it.each([
    ["the capture shortcut", true, ["Control+Shift+S"], ["PrintScreen"]],
    ["Print Screen alone", false, ["PrintScreen"], ["Control+Shift+S"]],
  ])("on X11 with %s held by another program keeps the rest registered; shortcut unavailable: %s", async (_what, flag, taken, held) => {
    const h = harness({ taken });
    h.setup.start(SETTINGS);
    await h.setup.settled();
    expect(h.held).toEqual(held);
    expect(h.unavailable()).toBe(flag);
    await h.setup.refreshOnVisible();
    expect(h.held).toEqual(held);
    expect(h.unavailable()).toBe(flag);
  });

  it("watches the clipboard when the desktop's own tool keeps Print Screen", async () => {
    const h = harness();
    h.setup.start({ ...SETTINGS, overwritePrintScreen: false, captureHotkey: "Alt+4" });
    await h.setup.settled();
    expect(h.watching()).toBe(true);
    expect(h.held).toEqual(["Alt+4"]);
    expect(h.log).toEqual(["override false <Alt>4", "watch"]);
  });

  it("without global shortcuts lets go of all and reports them unavailable", async () => {
    const h = harness({ supported: false });
    h.setup.start(SETTINGS);
    await h.setup.settled();
    expect(h.unavailable()).toBe(true);
    expect(h.held).toEqual([]);
  });

  it("changing the shortcut twice quickly ends with only the last one registered; replaced runs stop before acting", async () => {
    const h = harness({ slow: true });
    const first = h.setup.start(SETTINGS);
    void h.setup.undo(first);
    const second = h.setup.start({ ...SETTINGS, captureHotkey: "Alt+1" });
    void h.setup.undo(second);
    h.setup.start({ ...SETTINGS, captureHotkey: "Alt+2" });
    await h.setup.settled();
    expect(h.held).toEqual(["PrintScreen", "Alt+2"]);
    expect(h.log).toEqual(["override true <Alt>2"]);
    expect(h.unavailable()).toBe(false);
  });

  it("a run replaced while it takes Print Screen gives it back before the next run", async () => {
    const h = harness({ slow: true });
    const first = h.setup.start(SETTINGS);
    await new Promise((resolve) => setTimeout(resolve, 0));
    void h.setup.undo(first);
    h.setup.start({ ...SETTINGS, captureHotkey: "Alt+1" });
    await h.setup.settled();
    expect(h.log).toEqual(["override true <Control><Shift>s", "override false <Control><Shift>s", "override true <Alt>1"]);
    expect(h.held).toEqual(["PrintScreen", "Alt+1"]);
  });

  it("undo stops the watcher, unregisters all and gives Print Screen back when the run took it", async () => {
    const h = harness();
    const run = h.setup.start({ ...SETTINGS, overrideSystemScreenshotUi: false });
    await h.setup.settled();
    expect(h.watching()).toBe(true);
    await h.setup.undo(run);
    expect(h.watching()).toBe(false);
    expect(h.held).toEqual([]);
    expect(h.log.at(-1)).toBe("override false <Control><Shift>s");
  });

  it("becoming visible polls the clipboard and registers the shortcuts again", async () => {
    const h = harness();
    h.setup.start({ ...SETTINGS, overwritePrintScreen: false, captureHotkey: "Alt+4" });
    await h.setup.settled();
    h.held.splice(0); // the shell lost them
    await h.setup.refreshOnVisible();
    expect(h.held).toEqual(["Alt+4"]);
    expect(h.log).toEqual(["override false <Alt>4", "watch", "poll", "override false <Alt>4"]);
    expect(h.unavailable()).toBe(false);
  });
});
