import { createPrintScreenOverride, printOverrideArgs, type PrintScreenSettings } from "./printScreenOverride";
import { fakeInvoke } from "../services/fakeInvoke";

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
