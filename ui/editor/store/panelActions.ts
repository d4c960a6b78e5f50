import type { PanelActions } from "./editorStoreTypes";
import type { StoreContext } from "./storeContext";

/** Which panel stands open beside the left rail. View state only: no undo step, nothing stored. */
export function createPanelActions(ctx: StoreContext): PanelActions {
  return {
    setLeftPanel: (panel) => ctx.set({ leftPanel: panel }),
  };
}
