import { useCallback, useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import type { EditorStoreApi } from "../../editor/store/editorStoreTypes";
import { formatUserMessage } from "../../i18n";
import { keepTabInside, useModalFocus } from "../modal/useModalFocus";
import { AiTab } from "./AiTab";
import { GeneralTab } from "./GeneralTab";
import { PresetsTab } from "./PresetsTab";
import { RedactionTab } from "./RedactionTab";
import { panelId, SettingsTabBar, tabId, type SettingsTab } from "./SettingsTabBar";
import { UploadTab } from "./UploadTab";
import "./settingsDialog.css";

export interface SettingsDialogProps {
  readonly store: EditorStoreApi;
  readonly open: boolean;
  readonly onClose: () => void;
}

/** Refreshes what the dialog shows from outside the settings record. */
function refreshOnOpen(store: EditorStoreApi): void {
  const state = store.getState();
  void state.refreshAutostart();
  void state.refreshCaptureEnvironment();
  state.refreshPresets();
}

/**
 * The settings dialog. Every change is stored as it is made, so closing (the close button, a
 * click on the backdrop, or Escape unless a shortcut is being recorded) discards nothing.
 */
export function SettingsDialog({ store, open, onClose }: SettingsDialogProps) {
  const [tab, setTab] = useState<SettingsTab>("general");
  const [recording, setRecording] = useState(false);
  const modal = useRef<HTMLDivElement>(null);
  const idBase = useId();
  const headingId = `${idBase}-heading`;
  const onRecordingChange = useCallback((value: boolean) => setRecording(value), []);

  useEffect(() => {
    if (open) refreshOnOpen(store);
  }, [open, store]);
  useModalFocus(modal, open);

  if (!open) return null;

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    // The editor's own shortcuts do not act on keys meant for the dialog.
    event.stopPropagation();
    if (event.key === "Escape" && !recording) {
      event.preventDefault();
      onClose();
      return;
    }
    if (modal.current !== null) keepTabInside(modal.current, event);
  };

  return (
    <div
      className="settingsBackdrop"
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div ref={modal} className="settingsModal" role="dialog" aria-modal="true" aria-labelledby={headingId} tabIndex={-1} onKeyDown={onKeyDown}>
        <header className="settingsHeader">
          <h2 id={headingId}>{formatUserMessage("settings.title")}</h2>
          <button type="button" className="qf-button settingsClose" aria-label={formatUserMessage("settings.close_settings")} onClick={onClose}>
            {formatUserMessage("common.close")}
          </button>
        </header>
        <SettingsTabBar idBase={idBase} selected={tab} onSelect={setTab} />
        <div className="settingsBody" id={panelId(idBase)} role="tabpanel" aria-labelledby={tabId(idBase, tab)}>
          {tab === "general" && <GeneralTab store={store} open={open} onRecordingChange={onRecordingChange} />}
          {tab === "presets" && <PresetsTab store={store} />}
          {tab === "upload" && <UploadTab store={store} />}
          {tab === "redaction" && <RedactionTab store={store} />}
          {tab === "ai" && <AiTab store={store} />}
        </div>
      </div>
    </div>
  );
}
