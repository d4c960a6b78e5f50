/** The records shared by the AI redaction client, its HTTP fetch and the scan's AI step. */

import type { MessageRecord, Result } from "../../services/result";
import type { SensitiveMatch } from "../detection/types";

/** One POST to a provider. */
export interface AiFetchRequest {
  readonly url: string;
  readonly headers: Readonly<Record<string, string>>;
  readonly body: string;
  /** Fires when the caller stops the scan or the request's time runs out. */
  readonly signal: AbortSignal;
}

export interface AiFetchReply {
  readonly status: number;
  readonly ok: boolean;
  readonly statusText: string;
  text(): Promise<string>;
  json(): Promise<unknown>;
}

/** Sends one request; a network failure or a cancellation rejects. */
export type AiFetch = (request: AiFetchRequest) => Promise<AiFetchReply>;

/** The categories the model is asked to find. */
export interface AiCriteria {
  readonly autoHideName: boolean;
  readonly autoHideAddress: boolean;
  readonly autoHideCreditCard: boolean;
  readonly autoHideSecrets: boolean;
  readonly autoHidePersonalId: boolean;
  readonly customRules: string;
}

export interface AiRedactionRequest extends AiCriteria {
  readonly text: string;
  readonly provider: string;
  readonly apiKey: string;
  readonly apiUrl: string;
  readonly model: string;
  readonly signal?: AbortSignal;
}

/** The phrases the model says must be hidden. */
export interface AiRedaction {
  readonly redact: string[];
}

export interface AiRedactionClient {
  redactTextWithAi(request: AiRedactionRequest): Promise<Result<AiRedaction>>;
}

/** What the scan receives: the existing matches followed by the AI's, and the AI's failure if any. */
export interface AiStepResult {
  readonly matches: SensitiveMatch[];
  readonly aiError?: MessageRecord;
}
