import type { Bounds } from "../../editor/model/bounds";
import { fail, ok, type Result } from "../../services/result";

/** The picture an image search sends: a PNG data URL and its Base64 payload. */
export interface SearchImage {
  readonly dataUrl: string;
  readonly pngBase64: string;
}

export interface SearchImageDeps {
  readonly cropImage: (dataUrl: string, bounds: Bounds) => Promise<Result<string>>;
  readonly toBase64: (dataUrl: string) => Result<string>;
}

/** The region of the image (or all of it) ready to upload. */
export async function prepareSearchImage(image: string | null, region: Bounds | null, deps: SearchImageDeps): Promise<Result<SearchImage>> {
  if (image === null || image === "") return fail("errors.image_source_is_required_for_image_search");
  let dataUrl = image;
  if (region !== null) {
    const cropped = await deps.cropImage(image, region);
    if (!cropped.ok) return cropped;
    dataUrl = cropped.data;
  }
  const payload = deps.toBase64(dataUrl);
  return payload.ok ? ok({ dataUrl, pngBase64: payload.data }) : payload;
}
