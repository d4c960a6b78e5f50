import type { EditorStoreApi } from "../../editor/store/editorStoreTypes";
import { CaptureSection } from "./CaptureSection";
import { DelaySection } from "./DelaySection";
import { ExportFilenameSection } from "./ExportFilenameSection";
import { LanguageSection } from "./LanguageSection";
import { OcrSection } from "./OcrSection";
import { PrivacySection } from "./PrivacySection";
import { StartupSection } from "./StartupSection";
import { UpdatesSection } from "./UpdatesSection";

interface GeneralTabProps {
  readonly store: EditorStoreApi;
  readonly open: boolean;
  readonly onRecordingChange: (recording: boolean) => void;
}

/** Privacy, capture, language, start-up, delay, OCR, the export file name and updates. */
export function GeneralTab({ store, open, onRecordingChange }: GeneralTabProps) {
  return (
    <>
      <PrivacySection store={store} />
      <CaptureSection store={store} onRecordingChange={onRecordingChange} />
      <LanguageSection store={store} />
      <StartupSection store={store} />
      <DelaySection store={store} />
      <OcrSection store={store} />
      <ExportFilenameSection store={store} />
      <UpdatesSection open={open} />
    </>
  );
}
