import type { KeyboardEvent } from "react";
import { formatUserMessage } from "../../i18n";

export const SETTINGS_TABS = ["general", "presets", "upload", "redaction", "ai"] as const;
export type SettingsTab = (typeof SETTINGS_TABS)[number];

const TAB_LABELS: Readonly<Record<SettingsTab, string>> = {
  general: "settings.tabGeneral",
  presets: "settings.tabPresets",
  upload: "settings.tabUpload",
  redaction: "settings.tabRedaction",
  ai: "settings.ai_provider",
};

export const tabId = (idBase: string, tab: SettingsTab) => `${idBase}-tab-${tab}`;
export const panelId = (idBase: string) => `${idBase}-panel`;

interface SettingsTabBarProps {
  readonly idBase: string;
  readonly selected: SettingsTab;
  readonly onSelect: (tab: SettingsTab) => void;
}

/** The five tabs; the arrow keys, Home and End move between them as in a desktop tab bar. */
export function SettingsTabBar({ idBase, selected, onSelect }: SettingsTabBarProps) {
  const moveWithKeys = (event: KeyboardEvent<HTMLDivElement>) => {
    const index = SETTINGS_TABS.indexOf(selected);
    const last = SETTINGS_TABS.length - 1;
    const targets: Record<string, number> = { ArrowRight: index === last ? 0 : index + 1, ArrowLeft: index === 0 ? last : index - 1, Home: 0, End: last };
    const target = targets[event.key];
    if (target === undefined) return;
    event.preventDefault();
    const tab = SETTINGS_TABS[target] ?? selected;
    onSelect(tab);
    document.getElementById(tabId(idBase, tab))?.focus();
  };

  return (
    <div className="settingsTabs" role="tablist" aria-label={formatUserMessage("settings.settings_categories")} onKeyDown={moveWithKeys}>
      {SETTINGS_TABS.map((tab) => {
        const active = tab === selected;
        return (
          <button
            key={tab}
            id={tabId(idBase, tab)}
            type="button"
            role="tab"
            aria-selected={active}
            aria-controls={panelId(idBase)}
            tabIndex={active ? 0 : -1}
            data-autofocus={active ? "" : undefined}
            className={active ? "settingsTabButton settingsTabButtonActive" : "settingsTabButton"}
            onClick={() => onSelect(tab)}
          >
            {formatUserMessage(TAB_LABELS[tab])}
          </button>
        );
      })}
    </div>
  );
}
