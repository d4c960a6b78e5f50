import { CircleStop, SquareDashed } from "lucide-react";
import type { ReactNode } from "react";
import { useStore } from "zustand";
import { formatUserMessage } from "../../../../i18n";
import type { EditorStoreApi } from "../../../store/editorStoreTypes";
import type { RedactionMode } from "../../../store/editorTypes";
import { SidebarSection } from "../controls/SidebarSection";
import { hasOptionalAction, optionalAction, type OptionalActionName } from "../optionalActions";

const REDACTION_MODES: readonly { readonly mode: RedactionMode; readonly label: () => string }[] = [
  { mode: "blur", label: () => formatUserMessage("settings.redactionBlur") },
  { mode: "blackout", label: () => formatUserMessage("settings.redactionBlack") },
  { mode: "noise", label: () => "Noise" },
];

function OptionalActionButton({ store, name, className, children }: {
  store: EditorStoreApi;
  name: OptionalActionName;
  className: string;
  children: ReactNode;
}) {
  const available = useStore(store, (state) => hasOptionalAction(state, name));
  return (
    <button
      type="button"
      className={className}
      disabled={!available}
      onClick={() => void optionalAction(store.getState(), name)?.()}
    >
      {children}
    </button>
  );
}

/**
 * The redaction scan's controls: the number of findings, a button per redaction style that
 * starts the scan with it, and Stop while OCR runs or a hand-placed box otherwise.
 */
export function RedactionSection({ store }: { store: EditorStoreApi }) {
  const scanning = useStore(store, (state) => state.ocrScanning);
  const findings = useStore(store, (state) => state.emailHits);
  const activeTool = useStore(store, (state) => state.activeTool);

  return (
    <SidebarSection
      title={formatUserMessage("sidebar.right.ocr_redaction")}
      aside={<span className="qf-sidebar-count">{`${findings} found`}</span>}
    >
      <div className="qf-redaction-modes">
        {REDACTION_MODES.map(({ mode, label }) => (
          <button
            key={mode}
            type="button"
            className="qf-chip"
            data-mode={mode}
            aria-pressed={activeTool === mode}
            disabled={scanning}
            onClick={() => store.getState().activateRedactionTool(mode)}
          >
            {label()}
          </button>
        ))}
      </div>
      {scanning ? (
        <OptionalActionButton store={store} name="stopOcrScan" className="qf-sidebar-button qf-sidebar-button-danger ocrStopButton">
          <CircleStop size={15} aria-hidden="true" />
          <span>{formatUserMessage("sidebar.right.stop_ocr")}</span>
        </OptionalActionButton>
      ) : (
        <OptionalActionButton store={store} name="addManualRedaction" className="qf-sidebar-button">
          <SquareDashed size={15} aria-hidden="true" />
          <span>{formatUserMessage("sidebar.right.manual_redact")}</span>
        </OptionalActionButton>
      )}
      <p className="qf-sidebar-hint">{formatUserMessage("sidebar.right.runs_ocr_and_ai_when_enabled_then_applies_redact")}</p>
    </SidebarSection>
  );
}
