/** Small rules other parts of the program ask of the settings record. */

import type { AppSettings, CaptureImageSource, RemoteUploadProtocol } from "./settingsModel";

/** OCR and automatic redaction run only on fresh screen captures. */
export function shouldRunOcrAfterCapture(
  settings: Pick<AppSettings, "autoOcrAfterCapture">,
  source: CaptureImageSource,
): boolean {
  return source === "capture" && settings.autoOcrAfterCapture;
}

/** Only fresh screen captures are copied to the clipboard on arrival. */
export function shouldCopyCaptureToClipboard(
  settings: Pick<AppSettings, "copyCaptureToClipboard">,
  source: CaptureImageSource,
): boolean {
  return source === "capture" && settings.copyCaptureToClipboard;
}

/** The well-known port of a remote upload protocol. */
export function defaultPortForProtocol(protocol: RemoteUploadProtocol): number {
  return protocol === "sftp" ? 22 : 21;
}
