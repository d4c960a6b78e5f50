import { Copy, Download, Ellipsis, Printer, ScanSearch, Upload, X } from "lucide-react";
import { useCallback, useMemo, useState } from "react";
import { useStore } from "zustand";
import { listUploadProviders } from "../../../output/upload/listUploadProviders";
import { formatUserMessage } from "../../../i18n";
import type { EditorStoreApi } from "../../store/editorStoreTypes";
import { ActionMenu, ActionMenuItem } from "./ActionMenu";
import { LensConfirmDialog } from "./LensConfirmDialog";
import { useOutputKeys } from "./useOutputKeys";
import "./actionBar.css";

const ICON_SIZE = 16;

type MenuId = "more" | "upload";

function Shortcut({ keyName }: { keyName: string }) {
  return <kbd className="qf-action-shortcut">{formatUserMessage(keyName)}</kbd>;
}

/**
 * The output commands at the bottom centre of the canvas area: Copy, Export and the More…
 * menu with Print and the image search. Every button waits for an image; Ctrl/Cmd + C, S and
 * P reach the same commands from anywhere in the window.
 *
 * The Upload menu lists the destinations the settings allow; while an upload runs it gives way
 * to a button that cancels it.
 */
export function ActionBar({ store, imageSearchUploads = false }: { store: EditorStoreApi; imageSearchUploads?: boolean }) {
  const hasImage = useStore(store, (state) => state.imageDataUrl !== null);
  const searchPending = useStore(store, (state) => state.imageSearchPending);
  const searchSelectionOpen = useStore(store, (state) => state.lensSearchSession !== null);
  const localOnly = useStore(store, (state) => state.settings.localOnlyMode);
  const settings = useStore(store, (state) => state.settings);
  const uploadPending = useStore(store, (state) => state.uploadPending);
  const destinations = useMemo(() => listUploadProviders(settings), [settings]);
  const [openMenu, setOpenMenu] = useState<MenuId | null>(null);
  const [confirmingSearch, setConfirmingSearch] = useState(false);
  useOutputKeys(store);

  const moreDisabled = !hasImage || searchPending;
  const onMoreOpenChange = useCallback((open: boolean) => setOpenMenu(open ? "more" : null), []);
  const onUploadOpenChange = useCallback((open: boolean) => setOpenMenu(open ? "upload" : null), []);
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
      {uploadPending ? (
        <button type="button" className="qf-action-button" onClick={() => store.getState().cancelUpload()}>
          <X size={ICON_SIZE} aria-hidden="true" />
          <span>{formatUserMessage("actions.cancel_upload")}</span>
        </button>
      ) : destinations.length > 0 ? (
        <ActionMenu
          label={
            <>
              <Upload size={ICON_SIZE} aria-hidden="true" />
              <span className="qf-action-menu-label">{formatUserMessage("settings.tabUpload")}</span>
            </>
          }
          ariaLabel={formatUserMessage("settings.tabUpload")}
          disabled={!hasImage}
          open={openMenu === "upload" && hasImage}
          onOpenChange={onUploadOpenChange}
        >
          {destinations.map((destination) => (
            <ActionMenuItem
              key={destination.id}
              icon={<Upload size={ICON_SIZE} aria-hidden="true" />}
              onSelect={choose(() => store.getState().uploadExport(destination.id))}
            >
              {destination.label}
            </ActionMenuItem>
          ))}
        </ActionMenu>
      ) : null}
      <ActionMenu
        label={
          <>
            <Ellipsis size={ICON_SIZE} aria-hidden="true" />
            <span className="qf-action-menu-label">{formatUserMessage("actions.more")}</span>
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
          <ActionMenuItem
            icon={<ScanSearch size={ICON_SIZE} aria-hidden="true" />}
            disabled={searchPending || searchSelectionOpen}
            onSelect={choose(() => setConfirmingSearch(true))}
          >
            {formatUserMessage("actions.search_with_google_lens")}
          </ActionMenuItem>
        ) : null}
      </ActionMenu>
      {confirmingSearch ? (
        <LensConfirmDialog
          uploadsAvailable={imageSearchUploads}
          onClose={() => setConfirmingSearch(false)}
          onContinue={() => {
            setConfirmingSearch(false);
            store.getState().beginLensSearch();
          }}
        />
      ) : null}
    </div>
  );
}
