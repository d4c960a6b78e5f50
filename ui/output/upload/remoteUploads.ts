import type { CoreChannel } from "../../services/coreChannel";
import { decodeCoreError } from "../../services/coreErrors";
import { fail, failWith, ok, type Result } from "../../services/result";
import type { CustomS3UploadSettings, CustomSftpUploadSettings } from "../../settings/settingsModel";
import type { RemoteUpload } from "./uploadTypes";

let uploadCounter = 0;

export interface RemoteUploads {
  readonly uploadViaSftp: RemoteUpload<CustomSftpUploadSettings>;
  readonly uploadViaS3: RemoteUpload<CustomS3UploadSettings>;
}

/** The two core upload commands as the custom providers call them; `signal` cancels in the core. */
export function createRemoteUploads(channel: CoreChannel, signal?: AbortSignal): RemoteUploads {
  async function send(run: (uploadId: string) => Promise<string>, fallback: string): Promise<Result<string>> {
    uploadCounter += 1;
    const uploadId = `remote-${uploadCounter}`;
    const cancel = () => void channel.invoke("cancel_remote_upload", { uploadId }).catch(() => undefined);
    signal?.addEventListener("abort", cancel, { once: true });
    try {
      if (signal?.aborted === true) return fail("errors.upload.cancelled");
      return ok(await run(uploadId));
    } catch (error) {
      return failWith(decodeCoreError(error, fallback));
    } finally {
      signal?.removeEventListener("abort", cancel);
    }
  }

  return {
    async uploadViaSftp(config, pngBase64, filename): Promise<Result<string>> {
      if (!channel.isDesktopShell()) return fail("errors.custom_remote_upload_is_available_only_in_the_de");
      if (!config.enabled) return fail("errors.custom_remote_upload_provider_is_disabled");
      return send(
        (uploadId) => channel.invoke("upload_png_via_sftp", { config, pngBase64, filename: filename ?? null, uploadId }),
        "Remote upload failed",
      );
    },

    async uploadViaS3(config, pngBase64, filename): Promise<Result<string>> {
      if (!channel.isDesktopShell()) return fail("errors.amazon_s3_upload_is_available_only_in_the_deskto");
      if (!config.enabled) return fail("errors.amazon_s3_upload_provider_is_disabled");
      return send(
        (uploadId) => channel.invoke("upload_png_via_s3", { config, pngBase64, filename: filename ?? null, uploadId }),
        "S3 upload failed",
      );
    },
  };
}
