import { fail, type Result } from "../../services/result";
import type { CustomS3UploadSettings, S3AuthMethod } from "../../settings/settingsModel";
import type { UploadProvider, UploadProviderContext } from "./uploadTypes";

const blank = (text: string) => text.trim() === "";

/** The user's SFTP/FTP/FTPS server, through the core. */
export class CustomSftpProvider implements UploadProvider {
  readonly id = "custom_sftp" as const;

  upload(pngBase64: string, context: UploadProviderContext): Promise<Result<string>> {
    const config = context.options?.customSftp;
    if (config === undefined || !config.enabled) return Promise.resolve(fail("Custom SFTP provider is not configured"));
    if (blank(config.host) || blank(config.username) || blank(config.remotePath)) {
      return Promise.resolve(fail("Custom SFTP settings are incomplete"));
    }
    if (blank(config.publicBaseUrl)) return Promise.resolve(fail("Custom SFTP public base URL is required"));
    return context.uploadViaSftp(config, pngBase64, context.options?.filename);
  }
}

/** The method the record asks for, or the one its keys imply when it names neither. */
export function effectiveS3AuthMethod(config: CustomS3UploadSettings): S3AuthMethod {
  const method: unknown = config.authMethod;
  if (method === "none" || method === "accessKey") return method;
  return blank(config.accessKeyId) && blank(config.secretAccessKey) ? "none" : "accessKey";
}

function s3Problem(config: CustomS3UploadSettings, method: S3AuthMethod): string | null {
  if (!config.enabled) return "Amazon S3 upload is disabled";
  if (blank(config.bucket)) return "S3 bucket is required";
  if (blank(config.region)) return "S3 region is required";
  if (method === "none") return null;
  if (blank(config.accessKeyId)) return "S3 access key ID is required";
  if (blank(config.secretAccessKey)) return "S3 secret access key is required";
  return null;
}

/** The user's S3 bucket, through the core. */
export class CustomS3Provider implements UploadProvider {
  readonly id = "custom_s3" as const;

  upload(pngBase64: string, context: UploadProviderContext): Promise<Result<string>> {
    const config = context.options?.customS3;
    if (config === undefined) return Promise.resolve(fail("Amazon S3 provider is not configured"));
    const authMethod = effectiveS3AuthMethod(config);
    const problem = s3Problem(config, authMethod);
    if (problem !== null) return Promise.resolve(fail(problem));
    return context.uploadViaS3({ ...config, authMethod }, pngBase64, context.options?.filename);
  }
}
