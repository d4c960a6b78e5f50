import type { EditorStoreApi } from "../../editor/store/editorStoreTypes";
import { formatUserMessage } from "../../i18n";
import { aiProviderInfo, isOpenCodeProvider, type AiProviderInfo } from "../aiProviders";
import { settingsLocks } from "../localOnlyLocks";
import { DEFAULT_OLLAMA_URL, type AiProvider } from "../settingsModel";
import { OptionalTitle } from "./OptionalTitle";
import { SettingsChoice } from "./SettingsChoice";
import { SettingsSection } from "./SettingsSection";
import { SettingsTextField } from "./SettingsTextField";
import { SettingsToggle } from "./SettingsToggle";
import { useSettingsRecord } from "./useSettingsRecord";

const t = formatUserMessage;

function apiUrlHint(provider: AiProviderInfo, localOnly: boolean): string {
  if (localOnly) return t("settings.apiUrlLocalOnly");
  if (provider.id === "ollama") return t({ key: "settings.apiUrlOllamaDefault", params: { url: DEFAULT_OLLAMA_URL } });
  if (isOpenCodeProvider(provider.id)) return t("settings.apiUrlOpenCode");
  return t("settings.apiUrlDefaultHint");
}


/** AI on or off, the provider, its key, address and model; local-only mode locks it to Ollama. */
export function AiTab({ store }: { readonly store: EditorStoreApi }) {
  const { settings, update } = useSettingsRecord(store);
  const locks = settingsLocks(settings);
  const provider = aiProviderInfo(settings.aiProvider);
  const providerTitle = t("settings.ai_provider");
  return (
    <>
      {settings.localOnlyMode && (
        <p className="settingsNotice" role="note">
          {t("settings.local_only_mode_is_on_cloud_providers_are_unavai")}
        </p>
      )}
      <SettingsSection title={t("settings.ai_integration")}>
        <SettingsToggle
          label={t("settings.enable_ai_integration")}
          checked={settings.enableAi}
          onChange={(on) => void update({ enableAi: on })}
          hint={t("settings.enable_ai_models_to_detect_complex_entities_such")}
        />
      </SettingsSection>
      <SettingsSection title={providerTitle}>
        <SettingsChoice<AiProvider>
          accessibleName={providerTitle}
          value={settings.aiProvider}
          disabled={locks.providerLocked}
          options={locks.providers.map((info) => ({ value: info.id, label: info.name }))}
          onChange={(aiProvider) => void update({ aiProvider })}
          hint={t(locks.providerLocked ? "settings.providerLockedLocalOnly" : "settings.providerHint")}
        />
      </SettingsSection>
      {provider.needsApiKey ? (
        <SettingsSection title={t("settings.api_key")}>
          <SettingsTextField
            secret
            accessibleName={t("settings.api_key")}
            value={settings.aiApiKey}
            placeholder={t("settings.enter_your_api_key")}
            onChange={(aiApiKey) => update({ aiApiKey })}
            hint={t({ key: "settings.apiKeyHint", params: { provider: provider.name } })}
          />
        </SettingsSection>
      ) : (
        <p className="settingsHint settingsHintItalic">{t("settings.ollama_runs_locally_on_your_machine_and_does_not")}</p>
      )}
      <SettingsSection title={<OptionalTitle text={t("settings.api_url")} />}>
        <SettingsTextField
          className="aiApiUrl"
          accessibleName={t("settings.api_url")}
          value={settings.aiApiUrl}
          readOnly={locks.aiUrlReadOnly}
          placeholder={provider.defaultEndpoint || "https://..."}
          onChange={(aiApiUrl) => update({ aiApiUrl })}
          hint={apiUrlHint(provider, settings.localOnlyMode)}
        />
      </SettingsSection>
      <SettingsSection title={<OptionalTitle text={t("settings.model_name")} />}>
        <SettingsTextField
          accessibleName={t("settings.model_name")}
          value={settings.aiModel}
          placeholder={provider.defaultModel}
          onChange={(aiModel) => update({ aiModel })}
          hint={t({ key: "settings.modelDefaultHint", params: { model: provider.defaultModel } })}
        />
      </SettingsSection>
    </>
  );
}
