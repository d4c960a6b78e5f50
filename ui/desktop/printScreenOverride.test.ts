import { createPrintScreenOverride, followPrintScreenOverride, printOverrideArgs, type PrintScreenSettings } from "./printScreenOverride";
import { fakeInvoke } from "../services/fakeInvoke";
import { fail, ok, type Result } from "../services/result";

describe("printOverrideArgs", () => {
  it.each([
    ["CommandOrControl+Shift+4", true, { enabled: true, customBinding: "<Primary><Shift>4" }],
    ["  Super+Shift+S ", false, { enabled: false, customBinding: "<Super><Shift>s" }],
    ["PrintScreen", true, { enabled: true, customBinding: "Print" }],
    ["", true, { enabled: true, customBinding: null }],
  ])("%j (override %s) → %j", (captureHotkey, overwritePrintScreen, expected) => {
    expect(printOverrideArgs({ captureHotkey, overwritePrintScreen })).toEqual(expected);
  });
});

describe("printScreenOverride.apply", () => {
  const settings: PrintScreenSettings = { captureHotkey: "CommandOrControl+Shift+4", overwritePrintScreen: true };

  it("sends the command with the desktop's accelerator and reads a refusal as the message", async () => {
    const calls: Array<[string, Record<string, unknown>]> = [];
    let reply: () => Promise<unknown> = async () => null;
    const override = createPrintScreenOverride({
      isAvailable: () => true,
      invoke: fakeInvoke(async (command, args) => {
        calls.push([command, args ?? {}]);
        return reply();
      }),
    });

    expect(await override.apply(settings)).toEqual({ ok: true, data: null });
    expect(calls).toEqual([["set_linux_print_override", { enabled: true, customBinding: "<Primary><Shift>4" }]]);

    reply = async () => Promise.reject(new Error("invalid custom binding"));
    expect(await override.apply(settings)).toEqual({ ok: false, error: { key: "invalid custom binding" } });
    reply = async () => Promise.reject(new Error(""));
    expect(await override.apply(settings)).toEqual({
      ok: false,
      error: { key: "Could not set the capture shortcut. Use the Capture button instead." },
    });
  });

  it("changes nothing outside the desktop shell", async () => {
    const override = createPrintScreenOverride({
      isAvailable: () => false,
      invoke: fakeInvoke(() => Promise.reject(new Error("must not be called"))),
    });
    expect(await override.apply(settings)).toEqual({ ok: true, data: null });
  });
});

describe("followPrintScreenOverride", () => {
  function setup() {
    let current: PrintScreenSettings = { captureHotkey: "CommandOrControl+Shift+4", overwritePrintScreen: true };
    const listeners = new Set<() => void>();
    const applied: PrintScreenSettings[] = [];
    const pending: Array<(result: Result<null>) => void> = [];
    const failures: string[] = [];
    const stop = followPrintScreenOverride(
      {
        current: () => current,
        subscribe: (listener) => {
          listeners.add(listener);
          return () => listeners.delete(listener);
        },
      },
      (result) => failures.push(result.error.key),
      {
        apply: (settings) => {
          applied.push(settings);
          return new Promise((resolve) => pending.push(resolve));
        },
      },
    );
    const change = (patch: Partial<PrintScreenSettings>) => {
      current = { ...current, ...patch };
      for (const listener of listeners) listener();
    };
    const finish = async (result: Result<null> = ok(null)) => {
      pending.shift()?.(result);
      await new Promise((resolve) => setTimeout(resolve, 0));
    };
    return { applied, failures, change, finish, stop, listeners };
  }

  it("applies at start, once per real change, and only the latest of changes made while one runs", async () => {
    const { applied, change, finish } = setup();
    expect(applied).toHaveLength(1);

    change({ captureHotkey: "Super+Shift+S" });
    change({ captureHotkey: "Super+Shift+X" });
    change({ overwritePrintScreen: false });
    expect(applied).toHaveLength(1);
    await finish();
    expect(applied.map((s) => [s.captureHotkey, s.overwritePrintScreen])).toEqual([
      ["CommandOrControl+Shift+4", true],
      ["Super+Shift+X", false],
    ]);

    await finish();
    change({ captureHotkey: "Super+Shift+X" });
    expect(applied).toHaveLength(2);
  });

  it("reports failures and stops following after the clean-up", async () => {
    const { applied, failures, change, finish, stop, listeners } = setup();
    await finish(fail("invalid custom binding"));
    expect(failures).toEqual(["invalid custom binding"]);

    stop();
    change({ captureHotkey: "Super+Shift+S" });
    expect(applied).toHaveLength(1);
    expect(listeners.size).toBe(0);
  });
});
