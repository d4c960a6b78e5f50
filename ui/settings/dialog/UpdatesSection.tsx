import { useEffect, useState } from "react";
import { formatUserMessage } from "../../i18n";
import { readInstalledVersion } from "../../services/appVersion";
import type { MessageRecord } from "../../services/result";
import { checkForUpdate } from "../../services/updateCheck";
import { SettingsSection } from "./SettingsSection";

/** The installed version, read each time the dialog opens, and a check for a newer one. */
export function UpdatesSection({ open }: { readonly open: boolean }) {
  const [version, setVersion] = useState("…");
  const [line, setLine] = useState<MessageRecord | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (!open) return undefined;
    let current = true;
    void readInstalledVersion().then((read) => {
      if (current) setVersion(read);
    });
    return () => {
      current = false;
    };
  }, [open]);

  const check = async () => {
    setBusy(true);
    setLine(null);
    const result = await checkForUpdate();
    setBusy(false);
    if (!result.ok) setLine(result.error);
    else if (result.data === null) setLine({ key: "settings.onLatestVersion" });
    else setLine({ key: "settings.updateVersionAvailable", params: { version: result.data.version } });
  };

  return (
    <SettingsSection title={formatUserMessage("settings.sectionUpdates")}>
      <p className="settingsVersion">{formatUserMessage({ key: "settings.installedVersion", params: { version } })}</p>
      <button type="button" className="qf-button settingsButton" disabled={busy} onClick={() => void check()}>
        {formatUserMessage(busy ? "settings.checkingForUpdates" : "settings.checkForUpdates")}
      </button>
      {line !== null && (
        <p className="settingsUpdateLine" role="status">
          {formatUserMessage(line)}
        </p>
      )}
    </SettingsSection>
  );
}
