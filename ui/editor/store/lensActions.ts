import type { Bounds } from "../model/bounds";
import { buildGoogleLensUrl } from "../../recognition/search/lensUrl";
import { prepareSearchImage } from "../../recognition/search/searchImage";
import type { MessageRecord, Result } from "../../services/result";
import { exportService } from "../render/exportService";
import type { LensActions } from "./editorStoreTypes";
import type { StoreContext } from "./storeContext";

const UNAVAILABLE_LOCAL_ONLY = { key: "status.google_lens_is_unavailable_in_local_only_mode" } as const;
const NO_IMAGE = { key: "status.load_or_capture_an_image_first" } as const;
/** Image search sends the picture through an image host; without one nothing is sent. */
export const IMAGE_SEARCH_NEEDS_UPLOADS = "actions.image_search_needs_uploads";

/**
 * Image search with Google Lens: the user drags a rectangle, the region goes to a public image
 * host, and Lens opens on its address. Refused in local-only mode; one search at a time.
 */
export function createLensActions(ctx: StoreContext): LensActions {
  async function runSearch(image: string, region: Bounds | null): Promise<Result<true>> {
    const crop = ctx.deps.cropImage;
    const prepared = await prepareSearchImage(image, region, {
      cropImage: crop ?? (async () => ({ ok: false, error: { key: "Crop is unavailable in this window" } })),
      toBase64: exportService.dataUrlToBase64,
    });
    if (!prepared.ok) return prepared;
    const upload = ctx.deps.uploadForImageSearch;
    if (upload === undefined) return { ok: false, error: { key: IMAGE_SEARCH_NEEDS_UPLOADS } };
    const uploaded = await upload(prepared.data.pngBase64, ctx.get().settings);
    if (!uploaded.ok) return uploaded;
    const lens = buildGoogleLensUrl(uploaded.data);
    if (!lens.ok) return lens;
    ctx.set({ statusMessage: { key: "status.opening_google_lens" } });
    if (ctx.deps.openUrl === undefined) return { ok: false, error: { key: "Failed to open URL" } };
    return ctx.deps.openUrl(lens.data);
  }

  return {
    beginLensSearch() {
      const state = ctx.get();
      if (state.settings.localOnlyMode) return ctx.set({ statusMessage: UNAVAILABLE_LOCAL_ONLY, lensSearchSession: null });
      if (state.imageDataUrl === null) return ctx.set({ statusMessage: NO_IMAGE });
      ctx.set({
        lensSearchSession: { active: true },
        activeTool: "select",
        cropSession: null,
        statusMessage: { key: "status.drag_a_rectangle_around_the_product_then_release" },
      });
    },

    cancelLensSearch() {
      if (ctx.get().lensSearchSession?.active !== true) return;
      ctx.set({ lensSearchSession: null, statusMessage: { key: "status.google_lens_search_cancelled" } });
    },

    async searchWithGoogleLens(region = null) {
      const state = ctx.get();
      if (state.settings.localOnlyMode) {
        return ctx.set({ statusMessage: UNAVAILABLE_LOCAL_ONLY, lensSearchSession: null, imageSearchPending: false });
      }
      const image = state.imageDataUrl;
      if (image === null) return ctx.set({ statusMessage: NO_IMAGE, lensSearchSession: null });
      if (state.imageSearchPending) return;
      ctx.set({ imageSearchPending: true, lensSearchSession: null, statusMessage: { key: "status.uploading_image_for_google_lens" } });
      let outcome: MessageRecord;
      try {
        const searched = await runSearch(image, region);
        outcome = searched.ok ? { key: "status.opened_google_lens" } : searched.error;
      } catch (error) {
        outcome = { key: error instanceof Error && error.message !== "" ? error.message : "status.google_lens_search_failed" };
      }
      ctx.set({ imageSearchPending: false, statusMessage: outcome });
    },
  };
}
