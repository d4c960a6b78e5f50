import { fail, ok, type Result } from "../../services/result";
import type { AnnotationLayer } from "../model/annotationLayer";
import { computeGeometry, type FrameGeometry } from "../model/frameGeometry";
import type { FrameStyle } from "../model/frameStyle";
import { decodeBase64 } from "./base64";
import { drawFramedScreenshot } from "./exportFrame";
import { drawExportLayer } from "./exportLayers";
import { drawWatermark } from "./exportWatermark";
import { decodeImageElement } from "./imageDecoding";
import { outputMapping } from "./outputMapping";
import { stripPngDataUrl } from "./pngChunks";

/** A snapshot of what to flatten: later edits in the store do not change an export under way. */
export interface ComposeRequest {
  readonly imageDataUrl: string | null;
  readonly imageNaturalWidth: number;
  readonly imageNaturalHeight: number;
  readonly frameStyle: FrameStyle;
  /** Bottom first. */
  readonly layers: readonly AnnotationLayer[];
}

const BASE64_MARKER = "base64,";

function createSurface(width: number, height: number): CanvasRenderingContext2D | null {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  return canvas.getContext("2d");
}

function drawFramedPicture(
  context: CanvasRenderingContext2D,
  request: ComposeRequest,
  geometry: FrameGeometry,
  screenshot: HTMLImageElement,
  watermark: HTMLImageElement | null,
): void {
  const { frameStyle: style } = request;
  const { contentX: x, contentY: y, contentWidth: w, contentHeight: h } = geometry;
  drawFramedScreenshot(context, style, geometry, screenshot);
  const surface = {
    context,
    mapping: outputMapping(geometry, request.imageNaturalWidth, request.imageNaturalHeight),
    content: { x, y, width: w, height: h },
  };
  for (const layer of request.layers) drawExportLayer(surface, layer);
  drawWatermark(context, style, geometry, watermark);
}

async function compose(request: ComposeRequest): Promise<Result<string>> {
  const { imageDataUrl, imageNaturalWidth: imageWidth, imageNaturalHeight: imageHeight, frameStyle } = request;
  if (imageDataUrl === null) return fail("status.nothing_to_export");
  if (!(imageWidth > 0) || !(imageHeight > 0)) return fail("errors.image_size_is_unavailable");
  const geometry = computeGeometry(frameStyle, imageWidth, imageHeight);
  if (!geometry.ok) return geometry;
  const screenshot = await decodeImageElement(imageDataUrl);
  if (screenshot === null) return fail("Failed to load image for export");
  const context = createSurface(Math.max(1, Math.round(geometry.data.outerWidth)), Math.max(1, Math.round(geometry.data.outerHeight)));
  if (context === null) return fail("errors.canvas_is_unavailable");
  const watermarkUrl = frameStyle.showWatermark ? frameStyle.watermarkImageDataUrl : null;
  // A watermark image that cannot be decoded is left out; the export still succeeds.
  const watermark = watermarkUrl === null ? null : await decodeImageElement(watermarkUrl);
  drawFramedPicture(context, request, geometry.data, screenshot, watermark);
  return ok(stripPngDataUrl(context.canvas.toDataURL("image/png")));
}

/**
 * Flattens the screenshot, its frame, every visible layer and the watermark into one PNG at
 * the image's full resolution, whatever the view's zoom.
 */
async function composePngDataUrl(request: ComposeRequest): Promise<Result<string>> {
  try {
    return await compose(request);
  } catch (error) {
    return fail(error instanceof Error && error.message !== "" ? error.message : "Compose failed");
  }
}

/** The Base64 payload of a data URL: the text after the first "base64,". */
function dataUrlToBase64(dataUrl: string): Result<string> {
  const marker = dataUrl.indexOf(BASE64_MARKER);
  return marker < 0 ? fail("errors.invalid_png_data_url") : ok(dataUrl.slice(marker + BASE64_MARKER.length));
}

function base64ToBytes(text: string): Result<Uint8Array> {
  const bytes = decodeBase64(text);
  return bytes === null ? fail("errors.failed_to_decode_png_bytes") : ok(bytes);
}

export const exportService = { composePngDataUrl, dataUrlToBase64, base64ToBytes };
