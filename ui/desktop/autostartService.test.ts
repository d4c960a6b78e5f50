import { fakeInvoke } from "../services/fakeInvoke";
import { createAutostartService } from "./autostartService";

function service(reply: (command: string) => unknown, available = true) {
  const calls: string[] = [];
  return {
    calls,
    autostart: createAutostartService({
      isAvailable: () => available,
      invoke: fakeInvoke((command) => {
        calls.push(command);
        return reply(command);
      }),
    }),
  };
}

describe("autostartService", () => {
  it("reads and changes the state through the shell", async () => {
    let enabled = false;
    const { autostart, calls } = service((command) => {
      if (command === "plugin:autostart|enable") enabled = true;
      if (command === "plugin:autostart|disable") enabled = false;
      return command === "plugin:autostart|is_enabled" ? enabled : null;
    });
    expect(autostart.isAvailable()).toBe(true);
    expect(await autostart.getStatus()).toEqual({ ok: true, data: false });
    expect(await autostart.setEnabled(true)).toEqual({ ok: true, data: true });
    expect(await autostart.getStatus()).toEqual({ ok: true, data: true });
    expect(await autostart.setEnabled(false)).toEqual({ ok: true, data: false });
    expect(calls).toEqual([
      "plugin:autostart|is_enabled", "plugin:autostart|enable", "plugin:autostart|is_enabled", "plugin:autostart|disable",
    ]);
  });

  it("is off and cannot be changed outside the shell", async () => {
    const { autostart, calls } = service(() => true, false);
    expect(autostart.isAvailable()).toBe(false);
    expect(await autostart.getStatus()).toEqual({ ok: true, data: false });
    expect(await autostart.setEnabled(true)).toEqual({ ok: false, error: { key: "errors.autostart_is_only_available_in_the_desktop_app" } });
    expect(calls).toEqual([]);
  });

  it("gives the error's message, or the fallback", async () => {
    const { autostart } = service(() => {
      throw new Error("Permission denied");
    });
    expect(await autostart.getStatus()).toEqual({ ok: false, error: { key: "Permission denied" } });
    expect(await autostart.setEnabled(true)).toEqual({ ok: false, error: { key: "Permission denied" } });
    const silent = service(() => {
      throw new Error("");
    });
    expect(await silent.autostart.getStatus()).toEqual({ ok: false, error: { key: "Failed to read autostart status" } });
    expect(await silent.autostart.setEnabled(false)).toEqual({ ok: false, error: { key: "Failed to update autostart" } });
  });
});
