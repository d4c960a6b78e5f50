import { Copy, Download, Ellipsis, Printer, ScanSearch } from "lucide-react";
import { useCallback, useState } from "react";
import { useStore } from "zustand";
import { formatUserMessage } from "../../../i18n";
import type { EditorStore, EditorStoreApi } from "../../store/editorStoreTypes";
import { ActionMenu, ActionMenuItem } from "./ActionMenu";
import { useOutputKeys } from "./useOutputKeys";
import "./actionBar.css";

const ICON_SIZE = 16;

type MenuId = "more";

/** The image search adds `beginLensSearch` to the store; until then its entry stays disabled. */
function hasLensSearch(state: EditorStore): boolean {
  const candidate: unknown = Reflect.get(state, "beginLensSearch");
  return typeof candidate === "function";
}

function Shortcut({ keyName }: { keyName: string }) {
  return <kbd className="qf-action-shortcut">{formatUserMessage(keyName)}</kbd>;
}

/**
 * The output commands at the bottom centre of the canvas area: Copy, Export and the More…
 * menu with Print and the image search. Every button waits for an image; Ctrl/Cmd + C, S and
 * P reach the same commands from anywhere in the window.
 *
 * Not offered yet: the Upload menu, which exists only with at least one upload destination
 * (none is built), and the image search's confirmation, which comes with `beginLensSearch`.
 */
export function ActionBar({ store }: { store: EditorStoreApi }) {
  const hasImage = useStore(store, (state) => state.imageDataUrl !== null);
  const searchPending = useStore(store, (state) => state.imageSearchPending);
  const searchSelectionOpen = useStore(store, (state) => state.lensSearchSession !== null);
  const localOnly = useStore(store, (state) => state.settings.localOnlyMode);
  const lensSearch = useStore(store, hasLensSearch);
  const [openMenu, setOpenMenu] = useState<MenuId | null>(null);
  useOutputKeys(store);

  const moreDisabled = !hasImage || searchPending;
  const onMoreOpenChange = useCallback((open: boolean) => setOpenMenu(open ? "more" : null), []);
  const choose = (action: () => unknown) => () => {
    setOpenMenu(null);
    void action();
  };

  return (
    <div className="qf-action-bar" role="toolbar">
      <button type="button" className="qf-action-button" disabled={!hasImage} onClick={() => void store.getState().copyExport()}>
        <Copy size={ICON_SIZE} aria-hidden="true" />
        <span>Copy </span>
        <Shortcut keyName="actions.c" />
      </button>
      <button type="button" className="qf-action-button" disabled={!hasImage} onClick={() => void store.getState().saveExport()}>
        <Download size={ICON_SIZE} aria-hidden="true" />
        <span>Export </span>
        <Shortcut keyName="actions.s" />
      </button>
      <ActionMenu
        label={
          <>
            <Ellipsis size={ICON_SIZE} aria-hidden="true" />
            <span>{formatUserMessage("actions.more")}</span>
          </>
        }
        ariaLabel={formatUserMessage("actions.more_actions")}
        disabled={moreDisabled}
        open={openMenu === "more" && !moreDisabled}
        onOpenChange={onMoreOpenChange}
      >
        <ActionMenuItem icon={<Printer size={ICON_SIZE} aria-hidden="true" />} onSelect={choose(() => store.getState().printExport())}>
          Print <Shortcut keyName="actions.p" />
        </ActionMenuItem>
        {!localOnly ? (
          <ActionMenuItem icon={<ScanSearch size={ICON_SIZE} aria-hidden="true" />} disabled={!lensSearch || searchPending || searchSelectionOpen}>
            {formatUserMessage("actions.search_with_google_lens")}
          </ActionMenuItem>
        ) : null}
      </ActionMenu>
    </div>
  );
}
