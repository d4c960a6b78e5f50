import { Check } from "lucide-react";
import { useRef, useState, type KeyboardEvent } from "react";
import { formatUserMessage } from "../../../../i18n";
import type { EditorStoreApi } from "../../../store/editorStoreTypes";

/** The name a preset is saved under when the field is left empty. */
export const UNNAMED_PRESET_NAME = "My preset";

/**
 * "+ Save current" and the name field it opens. Enter or Save stores the current frame style
 * under the typed name; Escape leaves without saving. Either way the field closes empty.
 */
export function PresetNameField({ store }: { store: EditorStoreApi }) {
  const [open, setOpen] = useState(false);
  const [name, setName] = useState("");
  const opener = useRef<HTMLButtonElement>(null);

  const close = () => {
    setOpen(false);
    setName("");
    opener.current?.focus();
  };
  const save = () => {
    store.getState().saveCurrentPreset(name === "" ? UNNAMED_PRESET_NAME : name);
    close();
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      save();
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      close();
    }
  };

  return (
    <div className="qf-preset-save">
      <button
        ref={opener}
        type="button"
        className="qf-link-button"
        aria-expanded={open}
        onClick={() => setOpen(true)}
      >
        {formatUserMessage("sidebar.right.save_current")}
      </button>
      {open && (
        <div className="qf-preset-save-row">
          <input
            className="qf-sidebar-input"
            type="text"
            autoFocus
            value={name}
            placeholder={formatUserMessage("sidebar.right.preset_name")}
            aria-label={formatUserMessage("sidebar.right.preset_name")}
            onChange={(event) => setName(event.currentTarget.value)}
            onKeyDown={onKeyDown}
          />
          <button type="button" className="qf-sidebar-button qf-sidebar-button-primary" onClick={save}>
            <Check size={14} strokeWidth={2.25} aria-hidden="true" />
            <span>{formatUserMessage("common.save")}</span>
          </button>
        </div>
      )}
    </div>
  );
}
