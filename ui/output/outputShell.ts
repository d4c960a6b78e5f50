import { pageChannel } from "../services/coreChannel";

const { invoke } = pageChannel;

export interface SaveDialogFilter {
  readonly name: string;
  readonly extensions: readonly string[];
}

export interface SaveDialogOptions {
  readonly defaultPath?: string;
  readonly filters?: readonly SaveDialogFilter[];
}

/**
 * The desktop shell's clipboard, image, dialog and file services as the output code uses them.
 * Image resources are numbered by the core; every id this code receives is dropped again.
 * Calls reject with the core's error text.
 */
export interface OutputShell {
  isAvailable(): boolean;
  writeClipboardText(text: string): Promise<void>;
  writeClipboardImage(rid: number): Promise<void>;
  /** A new image resource with the clipboard's image, or null when it holds none. */
  readClipboardImage(): Promise<number | null>;
  clearClipboard(): Promise<void>;
  /** Decodes encoded image bytes given as Base64 into a new resource. */
  imageFromBytes(base64: string): Promise<number>;
  imageSize(rid: number): Promise<{ width: number; height: number }>;
  /** The resource's pixels as a PNG payload, encoded by the core. */
  imagePng(rid: number): Promise<string>;
  /** The clipboard fingerprint of the resource's pixels, computed by the core. */
  imageFingerprint(rid: number): Promise<string>;
  dropImage(rid: number): Promise<void>;
  /** The chosen path, or null when the dialog was cancelled. */
  showSaveDialog(options: SaveDialogOptions): Promise<string | null>;
  savePngFile(path: string, pngBase64: string): Promise<void>;
}

export const desktopOutputShell: OutputShell = {
  isAvailable: pageChannel.isDesktopShell,
  writeClipboardText: async (text) => {
    await invoke("plugin:clipboard-manager|write_text", { text });
  },
  writeClipboardImage: async (rid) => {
    await invoke("plugin:clipboard-manager|write_image", { image: rid });
  },
  readClipboardImage: async () => (await invoke("plugin:clipboard-manager|read_image")) ?? null,
  clearClipboard: async () => {
    await invoke("plugin:clipboard-manager|clear");
  },
  imageFromBytes: (base64) => invoke("plugin:image|from_bytes", { bytes: base64 }),
  imageSize: (rid) => invoke("plugin:image|size", { rid }),
  imagePng: (rid) => invoke("plugin:image|png", { rid }),
  imageFingerprint: (rid) => invoke("plugin:image|fingerprint", { rid }),
  dropImage: async (rid) => {
    await invoke("plugin:image|drop", { rid });
  },
  showSaveDialog: async (options) => (await invoke("plugin:dialog|save", { options })) ?? null,
  savePngFile: async (path, pngBase64) => {
    await invoke("save_png_file", { path, pngBase64 });
  },
};
