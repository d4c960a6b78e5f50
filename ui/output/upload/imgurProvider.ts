import { fail, ok, type Result } from "../../services/result";
import { appendPng, uploadFileName } from "./pngFormPart";
import { UPLOAD_HOSTS } from "./uploadHosts";
import { DEFAULT_IMGUR_CLIENT_ID } from "../../settings/settingsModel";
import {
  BROWSER_USER_AGENT,
  type UploadFetch,
  type UploadProvider,
  type UploadProviderContext,
} from "./uploadTypes";

const REJECTIONS_THAT_DROP_THE_ID = new Set([400, 401, 403, 429]);

function escapeForPattern(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

const SCRIPT_URL = new RegExp(`https://${escapeForPattern(UPLOAD_HOSTS.imgurStatic)}/desktop-assets/js/main\\.[0-9a-f]+\\.js`);
const CLIENT_ID = /ClientId:"([0-9a-f]+)"/;

async function fetchText(fetchFn: UploadFetch, url: string): Promise<string | null> {
  const reply = await fetchFn(url, { method: "GET", headers: { "User-Agent": BROWSER_USER_AGENT } });
  return reply.ok ? reply.text() : null;
}

function readLink(body: unknown): { link: string | null; hasData: boolean } {
  if (typeof body !== "object" || body === null) return { link: null, hasData: false };
  const { success, data } = body as { success?: unknown; data?: unknown };
  const hasData = data !== undefined && data !== null;
  const link = hasData && typeof data === "object" ? (data as { link?: unknown }).link : undefined;
  return { link: success === true && typeof link === "string" && link !== "" ? link : null, hasData };
}

/** Uploads to Imgur with the desktop site's client ID, read from its page and cached. */
export class ImgurProvider implements UploadProvider {
  readonly id = "imgur" as const;
  private cachedClientId: string | null = null;

  get clientId(): string | null {
    return this.cachedClientId;
  }

  invalidateClientId(): void {
    this.cachedClientId = null;
  }

  async resolveClientId(fetchFn: UploadFetch, fallback: string): Promise<string> {
    if (this.cachedClientId !== null) return this.cachedClientId;
    const page = await fetchText(fetchFn, `${UPLOAD_HOSTS.imgurWeb}/desktop`);
    const scriptUrl = page === null ? null : (SCRIPT_URL.exec(page)?.[0] ?? null);
    if (scriptUrl === null) return fallback;
    const script = await fetchText(fetchFn, scriptUrl);
    const id = script === null ? null : (CLIENT_ID.exec(script)?.[1] ?? null);
    if (id === null) return fallback;
    this.cachedClientId = id;
    return id;
  }

  async upload(pngBase64: string, context: UploadProviderContext): Promise<Result<string>> {
    const fallback = context.options?.imgurClientId?.trim() || DEFAULT_IMGUR_CLIENT_ID;
    const clientId = await this.resolveClientId(context.fetchFn, fallback);
    const filename = uploadFileName(context.options?.filename);
    const form = new FormData();
    appendPng(form, "image", pngBase64, filename);
    form.append("type", "file");
    form.append("name", filename);
    const url = `${UPLOAD_HOSTS.imgurApi}/3/upload?client_id=${encodeURIComponent(clientId)}`;
    const reply = await context.fetchFn(url, {
      method: "POST",
      headers: { "User-Agent": BROWSER_USER_AGENT, Origin: UPLOAD_HOSTS.imgurWeb, Referer: `${UPLOAD_HOSTS.imgurWeb}/` },
      body: form,
    });
    if (!reply.ok) {
      if (REJECTIONS_THAT_DROP_THE_ID.has(reply.status)) this.invalidateClientId();
      return fail(`Imgur upload failed (${reply.status})`);
    }
    const { link, hasData } = readLink(await reply.json());
    if (link !== null) return ok(link);
    if (hasData) this.invalidateClientId();
    return fail("Imgur response missing link");
  }
}
