import type { AppSettings } from "../../settings/settingsModel";
import type { UploadProviderId } from "./uploadTypes";

export interface UploadMenuEntry {
  readonly id: UploadProviderId;
  readonly label: string;
}

export const BUILTIN_UPLOAD_PROVIDERS: readonly UploadMenuEntry[] = [
  { id: "imgur", label: "Imgur" },
  { id: "imgbb", label: "ImgBB" },
  { id: "freeimage", label: "Freeimage" },
  { id: "catbox", label: "Catbox" },
  { id: "litterbox", label: "Litterbox" },
];

type MenuSettings = Pick<AppSettings, "uploadEnabled" | "localOnlyMode" | "customS3" | "customSftp">;

/** The Upload menu's entries; empty when uploads are off or the app is local-only. */
export function listUploadProviders(settings: MenuSettings): readonly UploadMenuEntry[] {
  if (!settings.uploadEnabled || settings.localOnlyMode) return [];
  const entries = [...BUILTIN_UPLOAD_PROVIDERS];
  if (settings.customS3.enabled) entries.push({ id: "custom_s3", label: settings.customS3.label.trim() || "Amazon S3" });
  if (settings.customSftp.enabled) {
    const label = settings.customSftp.label.trim() || `Custom ${settings.customSftp.protocol.toUpperCase()}`;
    entries.push({ id: "custom_sftp", label });
  }
  return entries;
}
