import type { EditorStoreApi } from "../../editor/store/editorStoreTypes";
import { formatUserMessage } from "../../i18n";
import type { S3AuthMethod } from "../settingsModel";
import { updateS3 } from "./nestedPatches";
import { SettingsChoice } from "./SettingsChoice";
import { SettingsHint } from "./SettingsHint";
import { SettingsSection } from "./SettingsSection";
import { SettingsTextField } from "./SettingsTextField";
import { SettingsToggle } from "./SettingsToggle";
import { useSettingsRecord } from "./useSettingsRecord";

const PUBLIC_URL_EXAMPLE = "https://cdn.example.com";

/** The S3 target: its switch, and while it is on, label, bucket, signing, credentials and paths. */
export function S3Section({ store, locked }: { readonly store: EditorStoreApi; readonly locked: boolean }) {
  const { settings } = useSettingsRecord(store);
  const s3 = settings.customS3;
  const t = formatUserMessage;
  return (
    <>
      <SettingsSection title={t("settings.amazon_s3")}>
        <SettingsToggle
          label={t("settings.enable_amazon_s3_upload")}
          checked={s3.enabled}
          disabled={locked}
          onChange={(on) => void updateS3(store, { enabled: on })}
          hint={t("settings.upload_screenshots_to_your_s3_bucket_using_acces")}
        />
      </SettingsSection>
      {s3.enabled && (
        <>
          <SettingsSection title={t("settings.s3_menu_label")}>
            <SettingsTextField
              accessibleName={t("settings.s3_menu_label")}
              value={s3.label}
              placeholder={t("settings.amazon_s3")}
              onChange={(label) => updateS3(store, { label })}
            />
          </SettingsSection>
          <SettingsSection title={t("settings.bucket_region")}>
            <div className="settingsFieldPair">
              <SettingsTextField accessibleName={t("settings.fieldBucket")} value={s3.bucket} placeholder="my-screenshots-bucket" onChange={(bucket) => updateS3(store, { bucket })} />
              <SettingsTextField accessibleName={t("settings.fieldRegion")} value={s3.region} placeholder="eu-central-1" onChange={(region) => updateS3(store, { region })} />
            </div>
          </SettingsSection>
          <SettingsSection title={t("settings.authentication")}>
            <SettingsChoice<S3AuthMethod>
              accessibleName={t("settings.authentication")}
              value={s3.authMethod}
              options={[
                { value: "accessKey", label: t("settings.access_key_iam_user") },
                { value: "none", label: t("settings.none_public_putobject") },
              ]}
              onChange={(authMethod) => void updateS3(store, { authMethod })}
              hint={t(s3.authMethod === "none" ? "settings.s3NoneHint" : "settings.s3AccessKeyHint")}
            />
          </SettingsSection>
          {s3.authMethod === "accessKey" && (
            <SettingsSection title={t("settings.credentials")}>
              <SettingsTextField
                value={s3.accessKeyId}
                placeholder={t("settings.access_key_id")}
                onChange={(accessKeyId) => updateS3(store, { accessKeyId })}
              />
              <SettingsTextField
                secret
                className="s3SecretAccessKey"
                value={s3.secretAccessKey}
                placeholder={t("settings.secret_access_key")}
                onChange={(secretAccessKey) => updateS3(store, { secretAccessKey })}
              />
            </SettingsSection>
          )}
          <SettingsSection title={t("settings.object_path_public_url")}>
            <SettingsTextField accessibleName={t("settings.fieldKeyPrefix")} value={s3.keyPrefix} placeholder="screenshots/" onChange={(keyPrefix) => updateS3(store, { keyPrefix })} />
            <SettingsTextField
              accessibleName={t("settings.fieldPublicBaseUrl")}
              value={s3.publicBaseUrl}
              placeholder={`${PUBLIC_URL_EXAMPLE} ${t("common.optional")}`}
              onChange={(publicBaseUrl) => updateS3(store, { publicBaseUrl })}
            />
            <SettingsTextField
              value={s3.endpoint}
              placeholder={t("settings.custom_endpoint_optional_for_minio_s3_compatible")}
              onChange={(endpoint) => updateS3(store, { endpoint })}
            />
            <SettingsHint>{t("settings.s3PublicUrlHint")}</SettingsHint>
          </SettingsSection>
        </>
      )}
    </>
  );
}
