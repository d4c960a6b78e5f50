import type { EditorStoreApi } from "../../editor/store/editorStoreTypes";
import { formatUserMessage } from "../../i18n";
import type { AppSettings } from "../settingsModel";
import { SettingsHint } from "./SettingsHint";
import { SettingsSection } from "./SettingsSection";
import { SettingsTextArea } from "./SettingsTextArea";
import { SettingsToggle } from "./SettingsToggle";
import { useSettingsRecord } from "./useSettingsRecord";

type RuleKey = keyof Pick<AppSettings, "autoHideEmail" | "autoHidePhone" | "autoHideCreditCard" | "autoHideSecrets" | "autoHidePersonalId" | "autoHideName" | "autoHideAddress">;

const RULES: readonly { key: RuleKey; label: string; needsAi: boolean }[] = [
  { key: "autoHideEmail", label: "settings.hide_email_addresses", needsAi: false },
  { key: "autoHidePhone", label: "settings.hide_phone_numbers", needsAi: false },
  { key: "autoHideCreditCard", label: "settings.hide_credit_card_numbers", needsAi: false },
  { key: "autoHideSecrets", label: "settings.hide_api_keys_passwords_tokens", needsAi: false },
  { key: "autoHidePersonalId", label: "settings.hide_national_eu_ids_iban_ssn", needsAi: false },
  { key: "autoHideName", label: "settings.hide_names_and_surnames", needsAi: true },
  { key: "autoHideAddress", label: "settings.hide_physical_company_addresses", needsAi: true },
];


/** What the automatic redaction hides, and the free-text rules sent to the AI model. */
export function RedactionTab({ store }: { readonly store: EditorStoreApi }) {
  const { settings, update } = useSettingsRecord(store);
  return (
    <>
      <SettingsSection title={formatUserMessage("settings.auto_redaction_rules")}>
        {RULES.map((rule) => (
          <SettingsToggle
            key={rule.key}
            label={formatUserMessage(rule.label)}
            checked={settings[rule.key]}
            onChange={(on) => void update({ [rule.key]: on })}
            aside={rule.needsAi ? <span className="badgeAi">{formatUserMessage("settings.requires_ai")}</span> : undefined}
          />
        ))}
        <SettingsHint>{formatUserMessage(settings.enableAi ? "settings.requiresAiHintAiOn" : "settings.requiresAiHintAiOff")}</SettingsHint>
      </SettingsSection>
      <SettingsSection title={formatUserMessage("settings.custom_rules_for_ai")}>
        <SettingsTextArea
          accessibleName={formatUserMessage("settings.custom_rules_for_ai")}
          value={settings.customAiRules}
          placeholder={formatUserMessage("settings.e_g_hide_company_names_mask_invoice_numbers_reda")}
          onChange={(customAiRules) => update({ customAiRules })}
          hint={formatUserMessage("settings.additional_prompt_instructions_sent_to_the_ai_mo")}
        />
      </SettingsSection>
    </>
  );
}
