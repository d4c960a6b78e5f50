/** AI-assisted redaction: the client of the providers and the scan's AI step. */

import { pageChannel, type CoreChannel } from "../../services/coreChannel";
import { createAiRedactionClient } from "./aiClient";
import { createPageAiFetch, createShellAiFetch } from "./aiFetch";
import type { AiRedactionClient } from "./aiTypes";

export { AI_REQUEST_TIMEOUT_MS, createAiRedactionClient, type AiClientOptions } from "./aiClient";
export { createPageAiFetch, createShellAiFetch } from "./aiFetch";
export { aiAllowedInLocalOnlyMode, runAiStep, shouldRunAi, type AiSettings } from "./aiStep";
export { phrasesToMatches } from "./phraseMatches";
export type * from "./aiTypes";

/** The client the editor's scan uses: requests go through the core's HTTP client in the desktop shell. */
export function pageAiClient(channel: CoreChannel = pageChannel): AiRedactionClient {
  return createAiRedactionClient(channel.isDesktopShell() ? createShellAiFetch(channel) : createPageAiFetch());
}
