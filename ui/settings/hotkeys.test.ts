import { normalizeCaptureHotkey, resolveCaptureHotkeys, toGnomeAccelerator } from "./hotkeys";

describe("normalizeCaptureHotkey", () => {
  it.each([
    ["", { ok: true, data: "CommandOrControl+Shift+4" }],
    [" \t ", { ok: true, data: "CommandOrControl+Shift+4" }],
    [" Control+Alt+P ", { ok: true, data: "Control+Alt+P" }],
    ["A".repeat(64), { ok: true, data: "A".repeat(64) }],
    [` ${"A".repeat(64)} `, { ok: true, data: "A".repeat(64) }],
    ["A".repeat(65), { ok: false, error: { key: "captureHotkey is too long" } }],
    ["Ctrl++S", { ok: false, error: { key: "Choose a valid keyboard shortcut." } }],
    ["+S", { ok: false, error: { key: "Choose a valid keyboard shortcut." } }],
    ["Ctrl + S", { ok: false, error: { key: "Choose a valid keyboard shortcut." } }],
    ["Ctrl+ß", { ok: false, error: { key: "Choose a valid keyboard shortcut." } }],
  ])("%j gives %j", (input, expected) => {
    expect(normalizeCaptureHotkey(input)).toEqual(expected);
  });
});

describe("toGnomeAccelerator", () => {
  it.each([
    ["CommandOrControl+Shift+4", "<Primary><Shift>4"],
    ["CmdOrCtrl+A", "<Primary>a"],
    ["Shift+PrintScreen", "Print"],
    ["Control+Alt+Print", "Print"],
    ["Alt+F12", "<Alt>F12"],
    ["Ctrl+S", "<Control>s"],
    ["Command+Option+Meta+x", "<Super><Alt><Super>x"],
    ["SUPER+cmd+Z", "<Super><Super>z"],
    ["Hyper+K", "<Hyper>k"],
    ["Super++Shift+Z", "<Super><Shift>z"],
    ["Escape", "Escape"],
    ["", ""],
    ["+", ""],
  ])("%j converts to %j", (shortcut, accelerator) => {
    expect(toGnomeAccelerator(shortcut)).toBe(accelerator);
  });
});

describe("resolveCaptureHotkeys", () => {
  const DEFAULT = "CommandOrControl+Shift+4";

  it.each([
    ["linux", false, false, "Alt+K", ["Alt+K"]],
    ["linux", false, true, "Alt+K", ["PrintScreen", "Alt+K"]],
    ["linux", false, true, "PrintScreen", ["PrintScreen"]],
    ["linux", true, false, "Alt+K", ["Alt+K"]],
    ["linux", true, true, "Alt+K", ["Alt+K"]],
    ["linux", true, true, "PrintScreen", []],
    ["Windows", false, true, "Alt+K", ["Alt+K", "Super+Shift+S", "PrintScreen", "Control+Shift+S"]],
    ["windows", false, true, "PrintScreen", ["Super+Shift+S", "PrintScreen", "Control+Shift+S"]],
    ["WINDOWS", false, false, "Alt+K", ["Alt+K", "Control+Shift+S"]],
    ["windows", false, false, "Control+Shift+S", ["Control+Shift+S"]],
    ["unknown", false, true, "   ", ["PrintScreen", DEFAULT]],
    ["linux", false, false, " Alt+K ", ["Alt+K"]],
  ])("%s, Wayland %s, Print Screen %s, shortcut %j registers %j", (os, isWayland, overwritePrintScreen, captureHotkey, expected) => {
    expect(resolveCaptureHotkeys({ captureHotkey, overwritePrintScreen }, os, { isWayland })).toEqual(expected);
  });

  it("assumes an unknown X11 system when nothing is said", () => {
    expect(resolveCaptureHotkeys({ captureHotkey: "Alt+K", overwritePrintScreen: true })).toEqual(["PrintScreen", "Alt+K"]);
  });
});
