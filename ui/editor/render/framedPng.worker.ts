// The framed picture's own thread: decodes the screenshot, draws it in its frame on an
// off-screen canvas and encodes the PNG away from the page, which stays free to paint.
import { fail, ok } from "../../services/result";
import { computeGeometry } from "../model/frameGeometry";
import { encodeBase64 } from "./base64";
import { drawFramedScreenshot } from "./exportFrame";
import type { FramedPngReply, FramedPngRequest } from "./offThreadCompose";
import { PNG_DATA_URL_PREFIX, keepEssentialChunks } from "./pngChunks";

const scope = globalThis as unknown as {
  onmessage: ((event: MessageEvent<FramedPngRequest>) => void) | null;
  postMessage(reply: FramedPngReply): void;
};

async function loadBitmap(url: string): Promise<ImageBitmap | null> {
  try {
    return await createImageBitmap(await (await fetch(url)).blob());
  } catch {
    return null;
  }
}

async function composeFramedPng({ imageUrl, imageNaturalWidth, imageNaturalHeight, frameStyle }: FramedPngRequest): Promise<FramedPngReply> {
  const geometry = computeGeometry(frameStyle, imageNaturalWidth, imageNaturalHeight);
  if (!geometry.ok) return geometry;
  const screenshot = await loadBitmap(imageUrl);
  if (screenshot === null) return fail("Failed to load image for export");
  try {
    const canvas = new OffscreenCanvas(Math.max(1, Math.round(geometry.data.outerWidth)), Math.max(1, Math.round(geometry.data.outerHeight)));
    const context = canvas.getContext("2d");
    if (context === null) return fail("errors.canvas_is_unavailable");
    drawFramedScreenshot(context, frameStyle, geometry.data, screenshot);
    const png = new Uint8Array(await (await canvas.convertToBlob({ type: "image/png" })).arrayBuffer());
    return ok(PNG_DATA_URL_PREFIX + encodeBase64(keepEssentialChunks(png)));
  } catch (error) {
    return fail(error instanceof Error && error.message !== "" ? error.message : "Compose failed");
  } finally {
    screenshot.close();
  }
}

scope.onmessage = (event) => {
  void composeFramedPng(event.data).then((reply) => scope.postMessage(reply));
};
