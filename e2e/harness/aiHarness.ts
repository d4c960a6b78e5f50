// Test entry run inside the app's web view (see support/pageScript.ts): the scan's AI step with
// the page's own AI client, whose requests go through the core's HTTP client.
import { createAiRedactionClient, createShellAiFetch, runAiStep, type AiSettings } from "../../ui/recognition/ai";
import { pageChannel } from "../../ui/services/coreChannel";
import { DEFAULT_APP_SETTINGS } from "../../ui/settings/settingsModel";

interface AiRun {
  readonly text: string;
  readonly settings: Partial<AiSettings>;
  /** A shorter time limit than the product's, so a test need not wait 25 seconds. */
  readonly timeoutMs?: number;
  /** Stops the step this long after it starts, as the user's Stop button would. */
  readonly stopAfterMs?: number;
}

async function run({ text, settings, timeoutMs, stopAfterMs }: AiRun) {
  const client = createAiRedactionClient(createShellAiFetch(pageChannel), timeoutMs === undefined ? {} : { timeoutMs });
  const stop = new AbortController();
  if (stopAfterMs !== undefined) setTimeout(() => stop.abort(), stopAfterMs);
  return runAiStep(text, { ...DEFAULT_APP_SETTINGS, ...settings }, [], client, stop.signal);
}

(window as unknown as { __aiHarness: unknown }).__aiHarness = { run };
