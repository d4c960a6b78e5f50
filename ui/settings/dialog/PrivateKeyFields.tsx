import type { EditorStoreApi } from "../../editor/store/editorStoreTypes";
import { formatUserMessage } from "../../i18n";
import { canChooseFiles, chooseOneFile } from "../../services/fileChooser";
import type { CustomSftpUploadSettings } from "../settingsModel";
import { updateSftp } from "./nestedPatches";
import { SettingsTextField } from "./SettingsTextField";

const t = formatUserMessage;

async function browseForKey(store: EditorStoreApi): Promise<void> {
  const chosen = await chooseOneFile(t("settings.selectSshPrivateKey"));
  if (!chosen.ok) store.getState().setStatusMessage(chosen.error);
  else if (chosen.data !== null) await updateSftp(store, { privateKeyPath: chosen.data });
}

/** The key file (typed, or chosen in the desktop's file chooser) and its passphrase. */
export function PrivateKeyFields({ store, target }: { readonly store: EditorStoreApi; readonly target: CustomSftpUploadSettings }) {
  return (
    <>
      <div className="settingsFieldPair">
        <SettingsTextField
          accessibleName={t("settings.fieldPrivateKeyPath")}
          value={target.privateKeyPath}
          placeholder="/home/you/.ssh/id_ed25519"
          onChange={(privateKeyPath) => updateSftp(store, { privateKeyPath })}
        />
        {canChooseFiles() && (
          <button type="button" className="qf-button settingsButton" onClick={() => void browseForKey(store)}>
            {t("settings.browse")}
          </button>
        )}
      </div>
      <SettingsTextField
        secret
        value={target.privateKeyPassphrase}
        placeholder={t("settings.key_passphrase_optional")}
        onChange={(privateKeyPassphrase) => updateSftp(store, { privateKeyPassphrase })}
      />
    </>
  );
}

