import { settingsLocks } from "./localOnlyLocks";
import { onboardingShortcuts } from "./onboardingShortcuts";
import { portFromField, remoteCredentialFields, withProtocol } from "./remoteTargetEdits";
import { DEFAULT_CUSTOM_SFTP, type RemoteUploadAuthMethod, type RemoteUploadProtocol } from "./settingsModel";
import { onboardingShortcutText, recorderShortcutText } from "./shortcutDisplay";
import { recorderOutcome, type RecordedKeyPress } from "./shortcutKeys";

const press = (key: string, held: Partial<Omit<RecordedKeyPress, "key">> = {}): RecordedKeyPress => ({
  key,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  shiftKey: false,
  ...held,
});

describe("shortcut display", () => {
  it.each([
    ["PrintScreen", "Print Screen"],
    ["CommandOrControl+Shift+4", "Ctrl/⌘+Shift+4"],
    ["Control+Shift+S", "Ctrl+Shift+S"],
    ["CommandOrControl+Shift+S", "Ctrl+Shift+S"],
    ["Super+Shift+S", "Win+Shift+S"],
    ["CommandOrControl+Alt+K", "Ctrl/⌘ + Alt + K"],
    ["Super+F9", "Win + F9"],
    ["F12", "F12"],
  ])("onboarding shows %j as %j", (shortcut, shown) => {
    expect(onboardingShortcutText(shortcut)).toBe(shown);
  });

  it.each([
    ["CommandOrControl+Shift+4", "Ctrl + Shift + 4"],
    ["control+Alt+X", "Ctrl + Alt + X"],
    ["Meta+ArrowLeft", "Super + ArrowLeft"],
    ["PrintScreen", "PrintScreen"],
  ])("the recorder shows %j as %j", (shortcut, shown) => {
    expect(recorderShortcutText(shortcut)).toBe(shown);
  });

  it.each([
    ["X11 with Print Screen taken", { os: "linux", isWayland: false }, true, "Print Screen", ["Ctrl/⌘+Shift+4"]],
    ["Wayland with Print Screen taken", { os: "linux", isWayland: true }, true, "Ctrl/⌘+Shift+4", []],
    ["X11 leaving Print Screen alone", { os: "linux", isWayland: false }, false, "Ctrl/⌘+Shift+4", []],
    ["an unknown session", null, true, "Print Screen", ["Ctrl/⌘+Shift+4"]],
  ] as const)("onboarding on %s names %j first", (_name, session, overwritePrintScreen, primary, alternatives) => {
    const shortcuts = onboardingShortcuts({ captureHotkey: "CommandOrControl+Shift+4", overwritePrintScreen }, session);
    expect(shortcuts).toEqual({ primary, alternatives });
  });

  it("falls back to the default shortcut when nothing would be registered", () => {
    const shortcuts = onboardingShortcuts({ captureHotkey: "PrintScreen", overwritePrintScreen: true }, { os: "linux", isWayland: true });
    expect(shortcuts).toEqual({ primary: "Ctrl/⌘+Shift+4", alternatives: [] });
  });
});

describe("shortcut recorder keys", () => {
  it.each([
    [press("k", { ctrlKey: true, shiftKey: true }), "CommandOrControl+Shift+K"],
    [press("K", { metaKey: true, altKey: true, shiftKey: true }), "CommandOrControl+Alt+Shift+K"],
    [press(" ", { ctrlKey: true }), "CommandOrControl+Space"],
    [press("PrintScreen"), "PrintScreen"],
    [press("PrintScreen", { shiftKey: true }), "Shift+PrintScreen"],
    [press("f5", { altKey: true }), "Alt+F5"],
    [press("F12"), "F12"],
    [press("ArrowLeft", { ctrlKey: true }), "CommandOrControl+ArrowLeft"],
    [press("4", { ctrlKey: true, shiftKey: true }), "CommandOrControl+Shift+4"],
    [press("Enter", { altKey: true }), "Alt+Enter"],
    [press("Fn"), "Fn"],
  ])("%j records %j", (keyPress, shortcut) => {
    expect(recorderOutcome(keyPress)).toEqual({ kind: "shortcut", shortcut });
  });

  it.each(["Control", "Shift", "Alt", "Meta", "OS"])("a press of %s alone keeps listening", (key) => {
    expect(recorderOutcome(press(key, { ctrlKey: key === "Control", shiftKey: key === "Shift" }))).toEqual({ kind: "keepListening" });
  });

  it("Escape cancels, whatever is held", () => {
    expect(recorderOutcome(press("Escape", { ctrlKey: true }))).toEqual({ kind: "cancel" });
  });
});

describe("custom remote target edits", () => {
  const target = (protocol: RemoteUploadProtocol, authMethod: RemoteUploadAuthMethod, port: number) => ({
    ...DEFAULT_CUSTOM_SFTP,
    host: "files.example.org",
    protocol,
    authMethod,
    port,
  });

  it.each([
    ["sftp", "privateKey", 2222, "ftp", 21, "password"],
    ["sftp", "sshAgent", 22, "ftps", 21, "password"],
    ["ftp", "password", 21, "sftp", 22, "password"],
    ["sftp", "privateKey", 2222, "sftp", 22, "privateKey"],
    ["ftps", "password", 990, "ftp", 21, "password"],
  ] as const)("%s/%s on %i switched to %s stores port %i and %s", (from, method, port, to, newPort, newMethod) => {
    const before = target(from, method, port);
    expect(withProtocol(before, to)).toEqual({ ...before, protocol: to, port: newPort, authMethod: newMethod });
  });

  it.each([
    ["", "sftp", 22],
    ["   ", "ftp", 21],
    ["0", "ftps", 21],
    ["abc", "sftp", 22],
    ["2222", "sftp", 2222],
    [" 990 ", "ftps", 990],
    // Out of range and fractions go to validation, which refuses them with its own message.
    ["70000", "sftp", 70000],
    ["-5", "ftp", -5],
    ["21.5", "ftp", 21.5],
  ] as const)("port field %j under %s stores %d", (entry, protocol, port) => {
    expect(portFromField(entry, protocol)).toBe(port);
  });

  it.each([
    ["sftp", "password", { password: true, privateKey: false }],
    ["sftp", "privateKey", { password: false, privateKey: true }],
    ["sftp", "sshAgent", { password: false, privateKey: false }],
    ["ftp", "password", { password: true, privateKey: false }],
    ["ftps", "privateKey", { password: true, privateKey: false }],
  ] as const)("%s with %s shows %j", (protocol, authMethod, shown) => {
    expect(remoteCredentialFields({ protocol, authMethod })).toEqual(shown);
  });
});

describe("local-only locks", () => {
  it("offers every provider and locks nothing while local-only mode is off", () => {
    const locks = settingsLocks({ localOnlyMode: false });
    expect(locks.providers.map((provider) => provider.name)).toEqual([
      "ChatGPT (OpenAI)",
      "Claude (Anthropic)",
      "Google Gemini",
      "Grok (xAI)",
      "OpenRouter",
      "Ollama (Local)",
      "OpenCode Zen",
      "OpenCode Go",
    ]);
    expect(locks).toMatchObject({ providerLocked: false, aiUrlReadOnly: false, uploadTogglesLocked: false });
  });

  it("offers Ollama alone, read-only AI address and locked upload switches in local-only mode", () => {
    const locks = settingsLocks({ localOnlyMode: true });
    expect(locks.providers.map((provider) => provider.id)).toEqual(["ollama"]);
    expect(locks).toMatchObject({ providerLocked: true, aiUrlReadOnly: true, uploadTogglesLocked: true });
  });
});
