import { ImageUp, X } from "lucide-react";
import { useId } from "react";
import { useStore } from "zustand";
import { IMPORT_ACCEPT } from "../../../../desktop/imageImportRules";
import { formatUserMessage } from "../../../../i18n";
import type { EditorStoreApi } from "../../../store/editorStoreTypes";
import { FilePickButton } from "../controls/FilePickButton";
import { SidebarSection } from "../controls/SidebarSection";
import { SwitchField } from "../controls/SwitchField";

/** The watermark switch; while it is on, the watermark's text and image. */
export function WatermarkSection({ store }: { store: EditorStoreApi }) {
  const shown = useStore(store, (state) => state.frameStyle.showWatermark);
  const text = useStore(store, (state) => state.frameStyle.watermarkText);
  const image = useStore(store, (state) => state.frameStyle.watermarkImageDataUrl);
  const textId = useId();
  const actions = () => store.getState();

  return (
    <SidebarSection className="qf-watermark-section">
      <SwitchField
        label={formatUserMessage("sidebar.right.show_watermark")}
        checked={shown}
        onChange={(flag) => actions().setShowWatermark(flag)}
      />
      {shown && (
        <div className="qf-watermark-fields">
          <label className="qf-field-label" htmlFor={textId}>
            {formatUserMessage("sidebar.right.watermark_text")}
          </label>
          <input
            id={textId}
            className="qf-sidebar-input"
            type="text"
            value={text}
            placeholder={formatUserMessage("sidebar.right.your_watermark")}
            onChange={(event) => actions().setWatermarkText(event.currentTarget.value)}
          />
          <FilePickButton
            label={formatUserMessage("sidebar.right.watermark_image")}
            icon={<ImageUp size={15} aria-hidden="true" />}
            accept={IMPORT_ACCEPT}
            onFile={(file) => void actions().importWatermarkImageFile(file)}
          />
          {image !== null && (
            <div className="qf-watermark-image">
              <img src={image} alt="" />
              <button type="button" className="qf-sidebar-button" onClick={() => actions().setWatermarkImage(null)}>
                <X size={14} aria-hidden="true" />
                <span>{formatUserMessage("sidebar.right.clear_image")}</span>
              </button>
            </div>
          )}
        </div>
      )}
    </SidebarSection>
  );
}
