import { Droplets, EyeOff, Grid3x3, ScanText, type LucideIcon } from "lucide-react";
import type { EditorStoreApi } from "../../store/editorStoreTypes";
import type { EditorTool, RedactionMode } from "../../store/editorTypes";
import { formatUserMessage } from "../../../i18n";
import type { CatalogueKey } from "../../../i18n";
import { pressExtractText } from "./recognitionForCopy";
import { ICON_SIZE, ToolButton } from "./ToolButton";

interface RedactionButton {
  readonly mode: RedactionMode;
  readonly label: CatalogueKey;
  readonly tooltip: CatalogueKey;
  readonly Icon: LucideIcon;
}

const REDACTION_BUTTONS: readonly RedactionButton[] = [
  { mode: "blur", label: "toolbar.ocr_blur_redact", tooltip: "toolbar.ocr_blur", Icon: Droplets },
  { mode: "blackout", label: "toolbar.ocr_blackout_redact", tooltip: "toolbar.ocr_blackout", Icon: EyeOff },
  { mode: "noise", label: "toolbar.ocr_noise_redact", tooltip: "toolbar.ocr_noise", Icon: Grid3x3 },
];

/** What the recognition buttons need to know about the store, read by the toolbar. */
export interface RecognitionView {
  readonly activeTool: EditorTool;
  readonly hasImage: boolean;
  readonly ocrScanning: boolean;
  readonly hasRecognitionResult: boolean;
  readonly ocrPanelOpen: boolean;
}

/** Extract text (OCR) and the three redaction tools, which scan the image for sensitive text. */
export function RecognitionButtons({ store, view }: { store: EditorStoreApi; view: RecognitionView }) {
  return (
    <>
      <ToolButton
        label={formatUserMessage("toolbar.extract_text_ocr")}
        icon={<ScanText size={ICON_SIZE} aria-hidden="true" />}
        pressed={view.ocrPanelOpen || view.hasRecognitionResult}
        disabled={!view.hasImage || view.ocrScanning}
        onPress={() => pressExtractText(store.getState())}
      />
      {REDACTION_BUTTONS.map(({ mode, label, tooltip, Icon }) => (
        <ToolButton
          key={mode}
          label={formatUserMessage(label)}
          tooltip={formatUserMessage(tooltip)}
          icon={<Icon size={ICON_SIZE} aria-hidden="true" />}
          pressed={view.activeTool === mode}
          disabled={view.ocrScanning}
          onPress={() => store.getState().activateRedactionTool(mode)}
        />
      ))}
    </>
  );
}
