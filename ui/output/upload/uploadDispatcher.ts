import { decodeCoreError } from "../../services/coreErrors";
import { fail, failWith, type Result } from "../../services/result";
import { CustomS3Provider, CustomSftpProvider } from "./customProviders";
import { createCatboxProvider, createLitterboxProvider } from "./fileBoxProvider";
import { ImgurProvider } from "./imgurProvider";
import { createFreeimageProvider, createImgBBProvider } from "./tokenSiteProvider";
import type { UploadFetch, UploadOptions, UploadProvider, UploadProviderContext } from "./uploadTypes";

export interface UploadDispatcherDeps {
  /** The fetch to use; `signal` ends the request early. */
  readonly fetchFor: (signal?: AbortSignal) => UploadFetch;
  /** The core's SFTP and S3 uploads; `signal` cancels them. */
  readonly remoteFor: (signal?: AbortSignal) => Pick<UploadProviderContext, "uploadViaSftp" | "uploadViaS3">;
  readonly now?: () => number;
}

export interface UploadDispatcher {
  readonly providerMap: ReadonlyMap<string, UploadProvider>;
  upload(providerId: string, pngBase64: string, options?: UploadOptions, signal?: AbortSignal): Promise<Result<{ url: string }>>;
}

/** The providers, created once in menu order, each keeping its own caches for the page's life. */
export function createUploadDispatcher(deps: UploadDispatcherDeps): UploadDispatcher {
  const providers: UploadProvider[] = [
    new ImgurProvider(),
    createImgBBProvider(deps.now),
    createFreeimageProvider(deps.now),
    createCatboxProvider(),
    createLitterboxProvider(),
    new CustomS3Provider(),
    new CustomSftpProvider(),
  ];
  const providerMap = new Map(providers.map((provider) => [provider.id as string, provider]));

  return {
    providerMap,
    async upload(providerId, pngBase64, options, signal) {
      if (pngBase64 === "") return fail("status.nothing_to_upload");
      const provider = providerMap.get(providerId);
      if (provider === undefined) return fail("Unknown upload provider");
      const context: UploadProviderContext = {
        fetchFn: deps.fetchFor(signal),
        ...deps.remoteFor(signal),
        ...(options === undefined ? {} : { options }),
      };
      try {
        const outcome = await provider.upload(pngBase64, context);
        return outcome.ok ? { ok: true, data: { url: outcome.data } } : outcome;
      } catch (error) {
        return failWith(decodeCoreError(error, "status.upload_failed"));
      }
    },
  };
}
