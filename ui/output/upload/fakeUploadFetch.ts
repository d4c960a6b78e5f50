import type { UploadFetch, UploadFetchInit } from "./uploadTypes";

/** One request as a host peer saw it; a form's fields in order, a file as "file:<name>:<type>". */
export interface SeenRequest {
  readonly url: string;
  readonly method: string;
  readonly headers: Readonly<Record<string, string>>;
  readonly fields: readonly (readonly [string, string])[];
}

export interface PeerReply {
  readonly status: number;
  readonly body: string;
}

function fieldsOf(init: UploadFetchInit | undefined): (readonly [string, string])[] {
  const body = init?.body;
  if (!(body instanceof FormData)) return [];
  return [...body.entries()].map(([name, value]) =>
    typeof value === "string" ? ([name, value] as const) : ([name, `file:${value.name}:${value.type}`] as const),
  );
}

/** A fetch answered by `peer`, keeping every request it received. */
export function fakeUploadFetch(peer: (request: SeenRequest) => PeerReply) {
  const seen: SeenRequest[] = [];
  const fetchFn: UploadFetch = (url, init) => {
    const request = { url, method: init?.method ?? "GET", headers: { ...(init?.headers ?? {}) }, fields: fieldsOf(init) };
    seen.push(request);
    const reply = peer(request);
    return Promise.resolve({
      status: reply.status,
      ok: reply.status >= 200 && reply.status < 300,
      text: () => Promise.resolve(reply.body),
      json: () => Promise.resolve(JSON.parse(reply.body) as unknown),
    });
  };
  return { fetchFn, seen };
}
