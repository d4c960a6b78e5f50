import { createPortal } from "react-dom";
import { formatUserMessage } from "../../../i18n";
import { IMAGE_SEARCH_NEEDS_UPLOADS } from "../../store/lensActions";

interface LensConfirmDialogProps {
  /** An image host to upload to exists; without one the dialog explains why nothing can be sent. */
  uploadsAvailable: boolean;
  onContinue: () => void;
  onClose: () => void;
}

/**
 * Asks before the image leaves the machine for the image host and Google Lens. The dialog lives
 * on the page's body: the action bar is transformed, which would confine a fixed backdrop to it.
 */
export function LensConfirmDialog({ uploadsAvailable, onContinue, onClose }: LensConfirmDialogProps) {
  return createPortal(
    <div className="settingsBackdrop lensConfirmBackdrop" onClick={onClose}>
      <div
        className="settingsModal lensConfirmModal"
        role="dialog"
        aria-modal="true"
        aria-label={formatUserMessage("actions.search_with_google_lens_2")}
        onClick={(event) => event.stopPropagation()}
      >
        <div className="lensConfirmHeader">
          <h2>{formatUserMessage("actions.search_with_google_lens_2")}</h2>
          <button type="button" className="lensConfirmClose" aria-label={formatUserMessage("common.close")} onClick={onClose}>
            ×
          </button>
        </div>
        <p>{formatUserMessage("actions.the_selected_region_or_full_image_will_be_upload")}</p>
        {uploadsAvailable ? null : <p className="lensConfirmUnavailable">{formatUserMessage(IMAGE_SEARCH_NEEDS_UPLOADS)}</p>}
        <div className="lensConfirmActions">
          <button type="button" onClick={onClose}>
            {formatUserMessage("Cancel")}
          </button>
          <button type="button" className="exportPrimary" disabled={!uploadsAvailable} onClick={onContinue}>
            {formatUserMessage("Continue")}
          </button>
        </div>
      </div>
    </div>,
    document.body,
  );
}
