import { describe, expect, it, vi } from "vitest";
import { cloneDefaults } from "../../settings/settingsModel";
import { createTestKit, fakeSettingsPort } from "./editorStoreTestKit";

function settingsKit() {
  const port = fakeSettingsPort();
  const calls: string[] = [];
  const kit = createTestKit({
    settings: port,
    initialSettings: cloneDefaults(),
    cancelClipboardClear: () => calls.push("cancelClipboardClear"),
    applyUiLanguagePreference: async (preference) => {
      calls.push(`language:${preference}`);
    },
    syncTrayLabels: () => calls.push("tray"),
  });
  return { kit, port, calls };
}

describe("updateSettings", () => {
  it("stores the new record, clears the status, and applies a new language before the tray labels", async () => {
    const { kit, calls } = settingsKit();
    kit.store.setState({ statusMessage: { key: "old" } });
    await kit.store.getState().updateSettings({ uiLanguage: "en" });
    expect(kit.store.getState()).toMatchObject({ settings: { uiLanguage: "en" }, statusMessage: null });
    expect(calls).toEqual(["language:en", "tray"]);
  });

  it("an unchanged language and a patch without one leave language and tray alone", async () => {
    const { kit, calls } = settingsKit();
    await kit.store.getState().updateSettings({ uiLanguage: "system" });
    await kit.store.getState().updateSettings({ delayMs: 0 });
    expect(calls).toEqual([]);
  });

  it("a refused change becomes the status and keeps the record", async () => {
    const { kit, port } = settingsKit();
    port.refuseWith = "Delay cannot exceed 60 seconds";
    const before = kit.store.getState().settings;
    await kit.store.getState().updateSettings({ delayMs: 60001 });
    expect(kit.store.getState()).toMatchObject({ settings: before, statusMessage: { key: "Delay cannot exceed 60 seconds" } });
  });

  it("turning the ephemeral clipboard off cancels a pending clear; turning it on does not", async () => {
    const { kit, calls } = settingsKit();
    await kit.store.getState().updateSettings({ ephemeralClipboard: true });
    expect(calls).toEqual([]);
    await kit.store.getState().updateSettings({ ephemeralClipboard: false });
    expect(calls).toEqual(["cancelClipboardClear"]);
  });

  it("changes made in quick succession build on each other", async () => {
    const { kit } = settingsKit();
    await Promise.all([
      kit.store.getState().updateSettings({ delayMs: 1000 }),
      kit.store.getState().updateSettings({ ephemeralClipboard: true }),
    ]);
    expect(kit.store.getState().settings).toMatchObject({ delayMs: 1000, ephemeralClipboard: true });
  });

  it("without settings read at boot, starts on defaults and applies changes to the stored record", async () => {
    const port = fakeSettingsPort({ delayMs: 5000 });
    const update = vi.spyOn(port, "update");
    const kit = createTestKit({ settings: port, initialSettings: undefined });
    expect(kit.store.getState().settings).toMatchObject({ delayMs: 3000 });
    await kit.store.getState().updateSettings({ uiLanguage: "en" });
    expect(update.mock.calls[0]?.[0]).toMatchObject({ delayMs: 5000 });
    expect(kit.store.getState().settings).toMatchObject({ delayMs: 5000, uiLanguage: "en" });
  });
});
