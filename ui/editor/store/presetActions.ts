import type { PresetActions } from "./editorStoreTypes";
import { commitChanges, rememberStyle, type StoreContext } from "./storeContext";

export function createPresetActions(ctx: StoreContext): PresetActions {
  const service = ctx.presets;
  return {
    saveCurrentPreset(name) {
      const { frameStyle, presets } = ctx.get();
      const saved = service.save(name, frameStyle, presets);
      if (!saved.ok) {
        ctx.set({ statusMessage: saved.error });
        return;
      }
      // The new preset always leads the saved list.
      const preset = saved.data[0];
      if (preset === undefined) return;
      ctx.set({
        presets: saved.data,
        activePresetId: preset.id,
        statusMessage: { key: "status.preset_saved_name", params: { name: preset.name } },
      });
      rememberStyle(ctx, preset.id, frameStyle);
    },
    applyPreset(id) {
      const found = service.getById(id, ctx.get().presets);
      if (!found.ok) {
        ctx.set({ statusMessage: found.error });
        return;
      }
      const { style, name } = found.data;
      commitChanges(ctx, {
        frameStyle: style,
        activePresetId: id,
        statusMessage: { key: "status.preset_applied_name", params: { name } },
      });
      rememberStyle(ctx, id, style);
    },
    deletePreset(id) {
      const { presets, activePresetId, frameStyle } = ctx.get();
      const removed = service.remove(id, presets);
      if (!removed.ok) {
        ctx.set({ statusMessage: removed.error });
        return;
      }
      const stillActive = activePresetId === id ? null : activePresetId;
      ctx.set({ presets: removed.data, activePresetId: stillActive, statusMessage: { key: "status.preset_deleted" } });
      rememberStyle(ctx, stillActive, frameStyle);
    },
    refreshPresets: () => ctx.set({ presets: service.list() }),
  };
}
