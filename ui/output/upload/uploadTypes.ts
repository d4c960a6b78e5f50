import type { Result } from "../../services/result";
import type { CustomS3UploadSettings, CustomSftpUploadSettings } from "../../settings/settingsModel";

export type UploadProviderId = "imgur" | "imgbb" | "freeimage" | "catbox" | "litterbox" | "custom_s3" | "custom_sftp";

/** Request options of the HTTP fetch; a FormData body is sent as multipart/form-data. */
export interface UploadFetchInit {
  readonly method?: string;
  readonly headers?: Readonly<Record<string, string>>;
  readonly body?: string | FormData;
}

/** The part of a fetch reply the providers read. */
export interface UploadFetchReply {
  readonly status: number;
  readonly ok: boolean;
  text(): Promise<string>;
  json(): Promise<unknown>;
}

/** The HTTP fetch the providers use; a network failure or a cancellation throws. */
export type UploadFetch = (url: string, init?: UploadFetchInit) => Promise<UploadFetchReply>;

export interface UploadOptions {
  readonly customSftp?: CustomSftpUploadSettings;
  readonly customS3?: CustomS3UploadSettings;
  readonly filename?: string;
  /** The fallback Imgur client ID from the settings; the built-in one when absent or blank. */
  readonly imgurClientId?: string;
}

export type RemoteUpload<Config> = (config: Config, pngBase64: string, filename: string | undefined) => Promise<Result<string>>;

export interface UploadProviderContext {
  readonly fetchFn: UploadFetch;
  readonly uploadViaSftp: RemoteUpload<CustomSftpUploadSettings>;
  readonly uploadViaS3: RemoteUpload<CustomS3UploadSettings>;
  readonly options?: UploadOptions;
}

export interface UploadProvider {
  readonly id: UploadProviderId;
  upload(pngBase64: string, context: UploadProviderContext): Promise<Result<string>>;
}

export const BROWSER_USER_AGENT =
  "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36";

/** How long an ImgBB or Freeimage auth token is reused: four hours. */
export const AUTH_TOKEN_TTL_MS = 14_400_000;

export { DEFAULT_IMGUR_CLIENT_ID } from "../../settings/settingsModel";
