import type { CropActions } from "./editorStoreTypes";
import type { StoreContext } from "./storeContext";

const CROP_UNAVAILABLE = { key: "Crop is unavailable in this window" } as const;

/**
 * The crop mode's actions. `beginCrop` (with the tool actions) opens it; the box is moved by
 * `updateCropBounds`; Apply puts the cropped image in place as a new load, so it is one undo
 * step and gets its own screenshot-history entry.
 */
export function createCropActions(ctx: StoreContext): CropActions {
  return {
    updateCropBounds(bounds) {
      const session = ctx.get().cropSession;
      if (session === null) return;
      ctx.set({ cropSession: { ...session, bounds: { ...bounds } } });
    },

    cancelCrop() {
      ctx.set({ cropSession: null, activeTool: "select" });
    },

    async applyCrop() {
      const { imageDataUrl, cropSession } = ctx.get();
      if (imageDataUrl === null || cropSession === null) return;
      const crop = ctx.deps.cropImage;
      const cropped = crop === undefined ? { ok: false as const, error: CROP_UNAVAILABLE } : await crop(imageDataUrl, cropSession.bounds);
      const now = ctx.get();
      // A crop cancelled, or an image replaced, while the pixels were being cut drops the result.
      if (now.imageDataUrl !== imageDataUrl || now.cropSession === null) return;
      if (!cropped.ok) {
        ctx.set({ statusMessage: cropped.error });
        return;
      }
      // Loading closes the crop, returns the tool to select and discards the layers.
      await now.loadImageDataUrl(cropped.data, { status: { key: "status.crop_applied" } });
    },
  };
}
