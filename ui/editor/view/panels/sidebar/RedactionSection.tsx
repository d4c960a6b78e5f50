import { CircleStop, SquareDashed } from "lucide-react";
import { useStore } from "zustand";
import { formatUserMessage } from "../../../../i18n";
import type { EditorStoreApi } from "../../../store/editorStoreTypes";
import type { RedactionMode } from "../../../store/editorTypes";
import { SidebarSection } from "../controls/SidebarSection";

const REDACTION_MODES: readonly { readonly mode: RedactionMode; readonly label: () => string }[] = [
  { mode: "blur", label: () => formatUserMessage("settings.redactionBlur") },
  { mode: "blackout", label: () => formatUserMessage("settings.redactionBlack") },
  { mode: "noise", label: () => "Noise" },
];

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
        <button type="button" className="qf-sidebar-button qf-sidebar-button-danger ocrStopButton" onClick={() => store.getState().stopOcrScan()}>
          <CircleStop size={15} aria-hidden="true" />
          <span>{formatUserMessage("sidebar.right.stop_ocr")}</span>
        </button>
      ) : (
        <button type="button" className="qf-sidebar-button" onClick={() => store.getState().addManualRedaction()}>
          <SquareDashed size={15} aria-hidden="true" />
          <span>{formatUserMessage("sidebar.right.manual_redact")}</span>
        </button>
      )}
      <p className="qf-sidebar-hint">{formatUserMessage("sidebar.right.runs_ocr_and_ai_when_enabled_then_applies_redact")}</p>
    </SidebarSection>
  );
}
