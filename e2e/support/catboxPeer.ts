import { createServer, type IncomingHttpHeaders } from "node:http";
import type { AddressInfo } from "node:net";

/** The host catbox.moe, whose requests automated runs send to a peer (QUILLFRAME_TEST_HTTP_PEERS). */
export const CATBOX_HOST = "catbox.moe";

export interface ReceivedUpload {
  path: string;
  headers: IncomingHttpHeaders;
  body: Buffer;
}

export interface CatboxPeer {
  readonly received: ReceivedUpload[];
  /** The peer's origin on loopback, to map the host to. */
  readonly origin: string;
  close(): Promise<void>;
}

/** catbox's API as the host answers it: a form POST answered with `link` as text. */
export async function startCatboxPeer(link: string): Promise<CatboxPeer> {
  const received: ReceivedUpload[] = [];
  const server = createServer((request, response) => {
    const chunks: Buffer[] = [];
    request.on("data", (chunk: Buffer) => chunks.push(chunk));
    request.on("end", () => {
      received.push({ path: request.url ?? "", headers: request.headers, body: Buffer.concat(chunks) });
      response.writeHead(200, { "Content-Type": "text/plain" }).end(link);
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  return { received, origin, close: () => new Promise<void>((resolve) => server.close(() => resolve())) };
}

/** The file part of a catbox upload form, read back by Node's own multipart parser. */
export async function uploadedFile(upload: ReceivedUpload): Promise<File> {
  const form = await new Response(Uint8Array.from(upload.body), { headers: { "content-type": String(upload.headers["content-type"]) } }).formData();
  const file = form.get("fileToUpload");
  if (!(file instanceof Blob)) throw new Error("the upload form has no file part");
  return file as File;
}
