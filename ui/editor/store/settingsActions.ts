import type { SettingsActions } from "./editorStoreTypes";
import type { AppSettings, SettingsPatch } from "./ports";
import type { StoreContext } from "./storeContext";

/**
 * Settings changes run one at a time, each on the record the previous one left, and only
 * after the stored record has been read: an update started on the start-up defaults would
 * otherwise write those defaults over the user's stored settings.
 */
export function createSettingsActions(ctx: StoreContext): SettingsActions {
  const { deps } = ctx;
  let queue: Promise<void> = Promise.resolve();

  if (deps.initialSettings === undefined) {
    queue = deps.settings
      .load()
      .then((loaded: AppSettings) => ctx.set({ settings: loaded }))
      .catch((error: unknown) => console.error("quillframe: reading settings failed", error));
  }

  async function apply(patch: SettingsPatch): Promise<void> {
    const previous: AppSettings = ctx.get().settings;
    const updated = await deps.settings.update(previous, patch);
    if (!updated.ok) {
      ctx.set({ statusMessage: updated.error });
      return;
    }
    if (previous.ephemeralClipboard && !updated.data.ephemeralClipboard) deps.cancelClipboardClear();
    ctx.set({ settings: updated.data, statusMessage: null });
    const requestedLanguage: unknown = (patch as { uiLanguage?: unknown }).uiLanguage;
    if (requestedLanguage !== undefined && requestedLanguage !== previous.uiLanguage) {
      await deps.applyUiLanguagePreference(updated.data.uiLanguage);
      await deps.syncTrayLabels();
    }
  }

  return {
    updateSettings(patch) {
      const run = queue.then(() => apply(patch));
      // A failure of one change must not block the ones after it.
      queue = run.catch((error: unknown) => console.error("quillframe: settings update failed", error));
      return queue;
    },
  };
}
