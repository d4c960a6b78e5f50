import { fail, ok, type Result } from "../../services/result";
import { appendPng, uploadFileName } from "./pngFormPart";
import { UPLOAD_HOSTS } from "./uploadHosts";
import { AUTH_TOKEN_TTL_MS, BROWSER_USER_AGENT, type UploadFetch, type UploadProvider, type UploadProviderContext } from "./uploadTypes";

/** What sets ImgBB and Freeimage apart: site, wording and how strictly the token is written. */
interface TokenSite {
  readonly id: "imgbb" | "freeimage";
  readonly name: string;
  readonly origin: string;
  readonly tokenPattern: RegExp;
  readonly rejectionsThatDropTheToken: ReadonlySet<number>;
}

const IMGBB: TokenSite = {
  id: "imgbb",
  name: "ImgBB",
  origin: UPLOAD_HOSTS.imgbb,
  tokenPattern: /PF\.obj\.config\.auth_token="([^"]+)"/,
  rejectionsThatDropTheToken: new Set([400, 401, 403]),
};

const FREEIMAGE: TokenSite = {
  id: "freeimage",
  name: "Freeimage",
  origin: UPLOAD_HOSTS.freeimage,
  tokenPattern: /PF\.obj\.config\.auth_token\s*=\s*"([^"]+)"/,
  rejectionsThatDropTheToken: new Set([400, 401, 403]),
};

type TokenOutcome = { ok: true; token: string } | { ok: false; message: string };

interface ImageReply {
  image?: { url?: unknown; display_url?: unknown };
  error?: { message?: unknown } | unknown;
}

function linkOf(body: ImageReply | null): string | null {
  const candidates = [body?.image?.url, body?.image?.display_url];
  return (candidates.find((value) => typeof value === "string" && value !== "") as string | undefined) ?? null;
}

function errorMessageOf(body: ImageReply | null): string | null {
  const error = body?.error;
  if (typeof error !== "object" || error === null) return null;
  const message = (error as { message?: unknown }).message;
  return typeof message === "string" && message !== "" ? message : null;
}

/** The shared procedure of the two Chevereto sites: a page token, then a POST to /json. */
export class TokenSiteProvider implements UploadProvider {
  private cachedAuthToken: string | null = null;
  private cachedAuthTokenExpiresAt = 0;

  constructor(
    private readonly site: TokenSite,
    private readonly now: () => number = Date.now,
  ) {}

  get id() {
    return this.site.id;
  }

  get authToken(): { token: string | null; expiresAt: number } {
    return { token: this.cachedAuthToken, expiresAt: this.cachedAuthTokenExpiresAt };
  }

  invalidateAuthToken(): void {
    this.cachedAuthToken = null;
    this.cachedAuthTokenExpiresAt = 0;
  }

  async getAuthToken(fetchFn: UploadFetch): Promise<TokenOutcome> {
    if (this.cachedAuthToken !== null && this.cachedAuthTokenExpiresAt > this.now()) {
      return { ok: true, token: this.cachedAuthToken };
    }
    const reply = await fetchFn(`${this.site.origin}/`, { method: "GET", headers: { "User-Agent": BROWSER_USER_AGENT } });
    if (!reply.ok) return { ok: false, message: `${this.site.name} upload failed: could not load page (${reply.status})` };
    const token = this.site.tokenPattern.exec(await reply.text())?.[1];
    if (token === undefined) return { ok: false, message: `${this.site.name} upload failed: auth token not found` };
    this.cachedAuthToken = token;
    this.cachedAuthTokenExpiresAt = this.now() + AUTH_TOKEN_TTL_MS;
    return { ok: true, token };
  }

  async upload(pngBase64: string, context: UploadProviderContext): Promise<Result<string>> {
    const token = await this.getAuthToken(context.fetchFn);
    if (!token.ok) return fail(token.message);
    const form = new FormData();
    appendPng(form, "source", pngBase64, uploadFileName(context.options?.filename));
    form.append("type", "file");
    form.append("action", "upload");
    form.append("timestamp", String(Math.floor(this.now() / 1000)));
    form.append("auth_token", token.token);
    const reply = await context.fetchFn(`${this.site.origin}/json`, {
      method: "POST",
      headers: { "User-Agent": BROWSER_USER_AGENT, Referer: `${this.site.origin}/`, "X-Requested-With": "XMLHttpRequest" },
      body: form,
    });
    if (!reply.ok) {
      if (this.site.rejectionsThatDropTheToken.has(reply.status)) this.invalidateAuthToken();
      return fail(`${this.site.name} upload failed (${reply.status})`);
    }
    const body = (await reply.json()) as ImageReply | null;
    const link = linkOf(body);
    if (link !== null) return ok(link);
    if (body !== null && typeof body === "object" && "error" in body && body.error !== undefined) this.invalidateAuthToken();
    return fail(errorMessageOf(body) ?? `${this.site.name} response missing link`);
  }
}

export const createImgBBProvider = (now?: () => number) => new TokenSiteProvider(IMGBB, now);
export const createFreeimageProvider = (now?: () => number) => new TokenSiteProvider(FREEIMAGE, now);
