import type { EditorStoreApi } from "../../editor/store/editorStoreTypes";
import { formatUserMessage } from "../../i18n";
import { portFromField, remoteCredentialFields, withProtocol } from "../remoteTargetEdits";
import type { CustomSftpUploadSettings, RemoteUploadAuthMethod, RemoteUploadProtocol } from "../settingsModel";
import { replaceSftp, updateSftp } from "./nestedPatches";
import { PrivateKeyFields } from "./PrivateKeyFields";
import { SettingsChoice } from "./SettingsChoice";
import { SettingsHint } from "./SettingsHint";
import { SettingsSection } from "./SettingsSection";
import { SettingsTextField } from "./SettingsTextField";
import { SettingsToggle } from "./SettingsToggle";
import { useSettingsRecord } from "./useSettingsRecord";

const t = formatUserMessage;

function authHint(target: CustomSftpUploadSettings): string {
  if (target.protocol !== "sftp") return t("settings.remotePasswordOnly");
  if (target.authMethod === "sshAgent") return t("settings.remoteSshAgentHint");
  if (target.authMethod === "privateKey") return t("settings.remotePrivateKeyHint");
  return t("settings.remotePasswordHint");
}

/** The user's own SFTP, FTP or FTPS destination: switch, label, protocol, sign-in, connection and paths. */
export function RemoteTargetSection({ store, locked }: { readonly store: EditorStoreApi; readonly locked: boolean }) {
  const { settings } = useSettingsRecord(store);
  const target = settings.customSftp;
  const credentials = remoteCredentialFields(target);
  const sftp = target.protocol === "sftp";
  return (
    <>
      <SettingsSection title={t("settings.custom_upload_provider")}>
        <SettingsToggle
          label={t("settings.enable_custom_remote_upload")}
          checked={target.enabled}
          disabled={locked}
          onChange={(on) => void updateSftp(store, { enabled: on })}
          hint={t("settings.adds_your_own_sftp_ftp_ftps_destination_to_the_u")}
        />
      </SettingsSection>
      <SettingsSection title={t("settings.provider_label")}>
        <SettingsTextField
          accessibleName={t("settings.provider_label")}
          value={target.label}
          placeholder={t("settings.e_g_company_cdn")}
          onChange={(label) => updateSftp(store, { label })}
          hint={t("settings.this_name_will_be_shown_in_the_upload_menu")}
        />
      </SettingsSection>
      <SettingsSection title={t("settings.protocol")}>
        <SettingsChoice<RemoteUploadProtocol>
          accessibleName={t("settings.protocol")}
          value={target.protocol}
          options={[
            { value: "sftp", label: t("settings.sftp_ssh") },
            { value: "ftp", label: "FTP" },
            { value: "ftps", label: "FTPS" },
          ]}
          onChange={(protocol) => void replaceSftp(store, withProtocol(store.getState().settings.customSftp, protocol))}
        />
      </SettingsSection>
      <SettingsSection title={t("settings.authentication")}>
        <SettingsChoice<RemoteUploadAuthMethod>
          accessibleName={t("settings.authentication")}
          value={sftp ? target.authMethod : "password"}
          disabled={!sftp}
          options={[
            { value: "password", label: t("settings.password") },
            { value: "privateKey", label: t("settings.private_key_file") },
            { value: "sshAgent", label: t("settings.ssh_agent_keyring") },
          ]}
          onChange={(authMethod) => void updateSftp(store, { authMethod })}
          hint={authHint(target)}
        />
      </SettingsSection>
      <SettingsSection title={t("settings.connection")}>
        <SettingsTextField value={target.host} placeholder={t("settings.host")} onChange={(host) => updateSftp(store, { host })} />
        <SettingsTextField
          type="number"
          min={1}
          max={65535}
          value={String(target.port)}
          placeholder={t("settings.port")}
          onChange={(entry) => updateSftp(store, { port: portFromField(entry, store.getState().settings.customSftp.protocol) })}
        />
        <SettingsTextField value={target.username} placeholder={t("settings.username")} onChange={(username) => updateSftp(store, { username })} />
        {credentials.password && (
          <SettingsTextField
            secret
            value={target.password}
            placeholder={t("settings.password")}
            onChange={(password) => updateSftp(store, { password })}
          />
        )}
        {credentials.privateKey && <PrivateKeyFields store={store} target={target} />}
      </SettingsSection>
      <SettingsSection title={t("settings.paths")}>
        <SettingsTextField
          accessibleName={t("settings.fieldRemotePath")}
          value={target.remotePath}
          placeholder="/var/www/uploads/screenshots"
          onChange={(remotePath) => updateSftp(store, { remotePath })}
        />
        <SettingsTextField
          accessibleName={t("settings.fieldPublicBaseUrl")}
          value={target.publicBaseUrl}
          placeholder="https://example.com/screenshots"
          onChange={(publicBaseUrl) => updateSftp(store, { publicBaseUrl })}
        />
        <SettingsHint>{t("settings.uploaded_files_are_written_to_the_remote_path_an")}</SettingsHint>
      </SettingsSection>
    </>
  );
}
