/** What the settings screen locks while local-only mode is on. */

import { AI_PROVIDER_INFOS, aiProviderInfo, type AiProviderInfo } from "./aiProviders";
import type { AppSettings } from "./settingsModel";

export interface SettingsLocks {
  /** The providers the AI tab offers. */
  readonly providers: readonly AiProviderInfo[];
  readonly providerLocked: boolean;
  /** The API address field shows the local address and takes no edits. */
  readonly aiUrlReadOnly: boolean;
  /** The upload tab's switches cannot be turned. */
  readonly uploadTogglesLocked: boolean;
}

export function settingsLocks(settings: Pick<AppSettings, "localOnlyMode">): SettingsLocks {
  const local = settings.localOnlyMode;
  return {
    providers: local ? [aiProviderInfo("ollama")] : AI_PROVIDER_INFOS,
    providerLocked: local,
    aiUrlReadOnly: local,
    uploadTogglesLocked: local,
  };
}
