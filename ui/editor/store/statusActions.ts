import type { MessageRecord } from "../../services/result";
import type { StatusActions } from "./editorStoreTypes";
import type { StoreContext } from "./storeContext";

/** The status line: outcomes of user actions outside the editing actions (capture events, notices). */
export function createStatusActions(ctx: StoreContext): StatusActions {
  return {
    setStatusMessage(message: MessageRecord | null) {
      ctx.set({ statusMessage: message });
    },
    setGlobalHotkeyUnavailable(unavailable: boolean) {
      if (ctx.get().globalHotkeyUnavailable !== unavailable) ctx.set({ globalHotkeyUnavailable: unavailable });
    },
  };
}
