import type { WireHttpReply, WireHttpRequest } from "../../services/commands";
import type { CoreChannel } from "../../services/coreChannel";
import { encodeMultipartForm } from "./multipartForm";
import type { UploadFetch, UploadFetchInit, UploadFetchReply } from "./uploadTypes";

const CANCELLED = "errors.upload.cancelled";
const CHUNK = 0x8000;

let requestCounter = 0;

const aborted = (signal: AbortSignal | undefined): boolean => signal?.aborted === true;

function bytesToBase64(bytes: Uint8Array): string {
  let binary = "";
  for (let offset = 0; offset < bytes.length; offset += CHUNK) {
    binary += String.fromCharCode(...bytes.subarray(offset, offset + CHUNK));
  }
  return btoa(binary);
}

/** The request's body and headers as the core takes them; a form becomes multipart bytes. */
async function wireBody(init: UploadFetchInit | undefined): Promise<Pick<WireHttpRequest, "headers" | "body" | "bodyEncoding">> {
  const headers = { ...(init?.headers ?? {}) };
  const body = init?.body;
  if (body === undefined) return { headers };
  if (typeof body === "string") return { headers, body, bodyEncoding: "text" };
  const encoded = await encodeMultipartForm(body);
  headers["Content-Type"] = encoded.contentType;
  return { headers, body: bytesToBase64(encoded.bytes), bodyEncoding: "base64" };
}

function replyOf(wire: WireHttpReply): UploadFetchReply {
  return {
    status: wire.status,
    ok: wire.ok,
    text: () => Promise.resolve(wire.body),
    json: () => Promise.resolve(JSON.parse(wire.body) as unknown),
  };
}

/**
 * The image hosts' fetch through the core's HTTP client. An aborted signal cancels the request
 * in the core and rejects with "errors.upload.cancelled".
 */
export function createShellFetch(channel: CoreChannel, signal?: AbortSignal): UploadFetch {
  return async (url, init) => {
    if (aborted(signal)) throw new Error(CANCELLED);
    requestCounter += 1;
    const requestId = `upload-${requestCounter}`;
    const request: WireHttpRequest = { url, method: init?.method ?? "GET", ...(await wireBody(init)), requestId };
    const cancel = () => void channel.invoke("plugin:http|cancel", { requestId }).catch(() => undefined);
    signal?.addEventListener("abort", cancel, { once: true });
    try {
      return replyOf(await channel.invoke("plugin:http|fetch", request));
    } catch (error) {
      if (aborted(signal)) throw new Error(CANCELLED);
      throw error;
    } finally {
      signal?.removeEventListener("abort", cancel);
    }
  };
}

/** Outside the desktop shell: the browser's own fetch. */
export function createBrowserFetch(signal?: AbortSignal): UploadFetch {
  return async (url, init) => {
    const reply = await fetch(url, { ...init, ...(signal === undefined ? {} : { signal }) });
    return { status: reply.status, ok: reply.ok, text: () => reply.text(), json: () => reply.json() as Promise<unknown> };
  };
}
