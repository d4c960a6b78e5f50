import { fakeInvoke } from "../services/fakeInvoke";
import { awaitActivation, isStandbyPage } from "./standby";

describe("isStandbyPage", () => {
  it.each([
    ["?mode=overlay&label=capture-overlay&standby=1", true],
    ["?standby=1", true],
    ["?mode=overlay&label=capture-overlay", false],
    ["?standby=0", false],
    ["?standby=true", false],
    ["", false],
  ])("reads %j as %s", (search, standby) => {
    expect(isStandbyPage(search)).toBe(standby);
  });
});

describe("awaitActivation", () => {
  it("waits for the shell's answer before the page starts", async () => {
    let answer: (value: unknown) => void = () => undefined;
    const invoke = vi.fn(() => new Promise((resolve) => (answer = resolve)));
    let started = false;
    const waiting = awaitActivation({ invoke: fakeInvoke(invoke), isDesktopShell: () => true }).then(() => (started = true));
    await Promise.resolve();
    expect(invoke).toHaveBeenCalledWith("plugin:window|await_activation");
    expect(started).toBe(false);
    answer(true);
    await waiting;
    expect(started).toBe(true);
  });

  it("starts at once outside the shell, and when the shell cannot be asked", async () => {
    const outside = vi.fn();
    await awaitActivation({ invoke: fakeInvoke(outside), isDesktopShell: () => false });
    expect(outside).not.toHaveBeenCalled();

    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await expect(awaitActivation({ invoke: fakeInvoke(() => Promise.reject(new Error("bridge gone"))), isDesktopShell: () => true })).resolves.toBeUndefined();
    expect(errors).toHaveBeenCalled();
    errors.mockRestore();
  });
});
