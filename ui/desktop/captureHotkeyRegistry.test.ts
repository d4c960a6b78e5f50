import { describe, expect, it } from "vitest";
import { createCaptureHotkeyRegistry, GLOBAL_SHORTCUT_EVENT, type GlobalShortcutShell } from "./captureHotkeyRegistry";

/** A shell whose global-shortcut service holds keys in a set; `taken` ones fail as another client's. */
function fakeShell(taken: readonly string[] = [], available = true) {
  const held = new Set<string>();
  const calls: string[] = [];
  let deliver: ((payload: unknown) => void) | null = null;
  const shell: GlobalShortcutShell = {
    isAvailable: () => available,
    register: async (shortcut, event) => {
      calls.push(`register ${shortcut}`);
      expect(event).toBe(GLOBAL_SHORTCUT_EVENT);
      if (taken.includes(shortcut)) throw new Error(`Shortcut "${shortcut}" is already taken by another application`);
      if (held.has(shortcut)) throw new Error(`Shortcut "${shortcut}" is already registered`);
      held.add(shortcut);
    },
    unregister: async (shortcut) => {
      calls.push(`unregister ${shortcut}`);
      held.delete(shortcut);
    },
    isRegistered: async (shortcut) => held.has(shortcut),
    listen: async (_event, handler) => {
      deliver = handler;
      return () => (deliver = null);
    },
  };
  const press = (shortcut: string, ...states: string[]) => {
    for (const state of states) deliver?.({ shortcut, state });
  };
  return { shell, held, calls, press };
}

describe("captureHotkeyRegistry", () => {
  it("registers a cleaned list in order, collects failures and still succeeds", async () => {
    const { shell, held } = fakeShell(["Control+Shift+S"]);
    const registry = createCaptureHotkeyRegistry(shell);
    const outcome = await registry.registerCaptureHotkeys([" PrintScreen ", "", "Control+Shift+S", "PrintScreen", "Alt+4"], () => {});
    expect(outcome).toEqual({
      ok: true,
      data: {
        registered: ["PrintScreen", "Alt+4"],
        failed: [{ shortcut: "Control+Shift+S", error: { key: 'Shortcut "Control+Shift+S" is already taken by another application' } }],
      },
    });
    expect([...held]).toEqual(["PrintScreen", "Alt+4"]);
    expect(registry.listRegistered()).toEqual(["PrintScreen", "Alt+4"]);
  });

  it.each([
    [[" ", ""], "errors.no_capture_shortcuts_to_register"],
    [[], "errors.no_capture_shortcuts_to_register"],
  ])("refuses the list %j with %s", async (list, key) => {
    const registry = createCaptureHotkeyRegistry(fakeShell().shell);
    expect(await registry.registerCaptureHotkeys(list, () => {})).toEqual({ ok: false, error: { key } });
  });

  it("refuses a blank shortcut, and everything outside the desktop shell", async () => {
    const registry = createCaptureHotkeyRegistry(fakeShell().shell);
    expect(await registry.registerCaptureHotkey("  ", () => {})).toEqual({ ok: false, error: { key: "errors.shortcut_cannot_be_empty" } });
    const outside = createCaptureHotkeyRegistry(fakeShell([], false).shell);
    expect(outside.isSupported()).toBe(false);
    const unsupported = { ok: false, error: { key: "errors.global_shortcuts_are_not_supported_on_this_platf" } };
    expect(await outside.registerCaptureHotkey("PrintScreen", () => {})).toEqual(unsupported);
    expect(await outside.registerCaptureHotkeys(["PrintScreen"], () => {})).toEqual(unsupported);
  });

  it("unregisters a shortcut the shell already holds before registering it again", async () => {
    const { shell, calls } = fakeShell();
    const registry = createCaptureHotkeyRegistry(shell);
    await registry.registerCaptureHotkey("Alt+4", () => {});
    expect(await registry.registerCaptureHotkey("Alt+4", () => {})).toEqual({ ok: true, data: true });
    expect(calls).toEqual(["register Alt+4", "unregister Alt+4", "register Alt+4"]);
  });

  it("starts one capture per press cycle of each shortcut, and a Print release alone starts one", async () => {
    const { shell, press } = fakeShell();
    const registry = createCaptureHotkeyRegistry(shell);
    const started: string[] = [];
    await registry.registerCaptureHotkey("Control+Shift+4", () => started.push("ctrl"));
    await registry.registerCaptureHotkey("PrintScreen", () => started.push("print"));
    press("Control+Shift+4", "Pressed", "Pressed", "Pressed", "Released");
    press("PrintScreen", "Released");
    press("Control+Shift+4", "Pressed");
    press("Other", "Pressed");
    expect(started).toEqual(["ctrl", "print", "ctrl"]);
  });

  it("unregisterAll lets go of every remembered shortcut and forgets them, so their presses do nothing", async () => {
    const { shell, held, press } = fakeShell();
    const registry = createCaptureHotkeyRegistry(shell);
    let started = 0;
    await registry.registerCaptureHotkeys(["PrintScreen", "Alt+4"], () => (started += 1));
    held.delete("Alt+4"); // gone in the shell already
    expect(await registry.unregisterAll()).toEqual({ ok: true, data: true });
    expect(held.size).toBe(0);
    expect(registry.listRegistered()).toEqual([]);
    press("PrintScreen", "Pressed");
    expect(started).toBe(0);
  });
});
