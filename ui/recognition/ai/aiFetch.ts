/** The AI client's fetch: through the core's HTTP client in the desktop shell, the page's own fetch elsewhere. */

import type { WireHttpReply } from "../../services/commands";
import type { CoreChannel } from "../../services/coreChannel";
import type { AiFetch, AiFetchReply } from "./aiTypes";

/** The reason phrases of the statuses providers answer with; the core's reply carries only the number. */
const REASONS: Readonly<Record<number, string>> = {
  400: "Bad Request",
  401: "Unauthorized",
  402: "Payment Required",
  403: "Forbidden",
  404: "Not Found",
  408: "Request Timeout",
  413: "Payload Too Large",
  422: "Unprocessable Entity",
  429: "Too Many Requests",
  500: "Internal Server Error",
  502: "Bad Gateway",
  503: "Service Unavailable",
  504: "Gateway Timeout",
};

export function reasonPhrase(status: number): string {
  return REASONS[status] ?? `HTTP ${status}`;
}

function replyOf(wire: WireHttpReply): AiFetchReply {
  return {
    status: wire.status,
    ok: wire.ok,
    statusText: reasonPhrase(wire.status),
    text: () => Promise.resolve(wire.body),
    json: () => Promise.resolve().then(() => JSON.parse(wire.body) as unknown),
  };
}

let requestCounter = 0;

/**
 * Sends through `plugin:http|fetch`. A fired signal cancels the request in the core and rejects
 * at once, so a server that never answers holds up nothing.
 */
export function createShellAiFetch(channel: CoreChannel): AiFetch {
  return (request) => {
    requestCounter += 1;
    const requestId = `ai-${requestCounter}`;
    const { signal } = request;
    if (signal.aborted) return Promise.reject(new Error("AI request aborted"));
    return new Promise<AiFetchReply>((resolve, reject) => {
      const abort = () => {
        void channel.invoke("plugin:http|cancel", { requestId }).catch(() => undefined);
        reject(new Error("AI request aborted"));
      };
      signal.addEventListener("abort", abort, { once: true });
      channel
        .invoke("plugin:http|fetch", { url: request.url, method: "POST", headers: request.headers, body: request.body, requestId })
        .then((wire) => resolve(replyOf(wire)), reject)
        .finally(() => signal.removeEventListener("abort", abort));
    });
  };
}

/** Outside the desktop shell: the page's fetch. */
export function createPageAiFetch(fetchImpl: typeof fetch = fetch): AiFetch {
  return async (request) => {
    const reply = await fetchImpl(request.url, { method: "POST", headers: request.headers, body: request.body, signal: request.signal });
    return { status: reply.status, ok: reply.ok, statusText: reply.statusText, text: () => reply.text(), json: () => reply.json() };
  };
}
