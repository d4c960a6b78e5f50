import type { AutostartActions } from "./editorStoreTypes";
import type { StoreContext } from "./storeContext";

/** Start at login: the switch shows `autostartEnabled`, which changes only once the shell confirmed it. */
export function createAutostartActions(ctx: StoreContext): AutostartActions {
  return {
    async refreshAutostart() {
      const status = await ctx.deps.autostart?.getStatus();
      if (status?.ok) ctx.set({ autostartEnabled: status.data });
    },

    async setAutostart(enabled) {
      const autostart = ctx.deps.autostart;
      if (autostart === undefined) {
        return ctx.set({ statusMessage: { key: "errors.autostart_is_only_available_in_the_desktop_app" } });
      }
      const changed = await autostart.setEnabled(enabled);
      if (!changed.ok) return ctx.set({ statusMessage: changed.error });
      ctx.set({ autostartEnabled: changed.data, statusMessage: null });
    },
  };
}
