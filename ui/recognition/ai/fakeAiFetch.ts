import type { AiFetch, AiFetchRequest } from "./aiTypes";

export interface FakeAiReply {
  readonly status?: number;
  readonly statusText?: string;
  /** The body as sent; an object is sent as its JSON text. */
  readonly body?: unknown;
}

/** A fetch answered by `peer` (or never, when it returns nothing), keeping every request it saw. */
export function fakeAiFetch(peer: (request: AiFetchRequest) => FakeAiReply | undefined) {
  const seen: AiFetchRequest[] = [];
  const fetchFn: AiFetch = (request) => {
    seen.push(request);
    const reply = peer(request);
    if (reply === undefined) {
      return new Promise((_resolve, reject) => {
        request.signal.addEventListener("abort", () => reject(new Error("aborted")), { once: true });
      });
    }
    const status = reply.status ?? 200;
    const text = typeof reply.body === "string" ? reply.body : JSON.stringify(reply.body ?? "");
    return Promise.resolve({
      status,
      ok: status >= 200 && status < 300,
      statusText: reply.statusText ?? "",
      text: () => Promise.resolve(text),
      json: () => Promise.resolve().then(() => JSON.parse(text) as unknown),
    });
  };
  return { fetchFn, seen };
}
