import { ImagePlus } from "lucide-react";
import { IMPORT_ACCEPT } from "../../../../desktop/imageImportRules";
import { formatUserMessage } from "../../../../i18n";
import type { EditorStoreApi } from "../../../store/editorStoreTypes";
import { FilePickButton } from "../controls/FilePickButton";
import { SidebarSection } from "../controls/SidebarSection";

/** Opens an image file from disk in the editor. */
export function ImageImportSection({ store }: { store: EditorStoreApi }) {
  return (
    <SidebarSection>
      <FilePickButton
        label={formatUserMessage("sidebar.right.select_image")}
        icon={<ImagePlus size={15} aria-hidden="true" />}
        accept={IMPORT_ACCEPT}
        onFile={(file) => void store.getState().importImageFile(file)}
      />
    </SidebarSection>
  );
}
