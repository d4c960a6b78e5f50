import type { CoreChannel } from "./coreChannel";
import type { HttpPost, HttpReply } from "./crashSend";

function bodyOf(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

/** Posts through the shell's HTTP client; the reply's body is read as JSON when it is JSON. */
export function crashHttpClient(channel: Pick<CoreChannel, "invoke">): HttpPost {
  return async (url, request): Promise<HttpReply> => {
    const reply = await channel.invoke("plugin:http|fetch", { url, method: request.method, headers: request.headers, body: request.body });
    return { status: reply.status, body: bodyOf(reply.body) };
  };
}
