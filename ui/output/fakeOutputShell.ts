import { clipboardFingerprint } from "./clipboardFingerprint";
import type { OutputShell } from "./outputShell";

interface FakeImage {
  readonly width: number;
  readonly height: number;
  readonly rgba: Uint8Array;
  /** The PNG payload the image was registered with. */
  readonly png: string;
}

/**
 * Stands in for the desktop shell's clipboard, image, dialog and file services in unit tests,
 * keeping the same contract: numbered image resources that must be dropped, a clipboard that
 * holds one image or one text, and calls that reject with the core's error text.
 */
export function createFakeOutputShell(available = true) {
  const decodable = new Map<string, FakeImage>();
  const resources = new Map<number, FakeImage>();
  let nextId = 1;
  const state = {
    available,
    clipboard: null as { image: FakeImage } | { text: string } | null,
    saveDialogAnswer: null as string | null,
    savedFiles: new Map<string, string>(),
    failNext: new Map<string, string>(),
    calls: [] as string[],
  };

  function check(call: string): void {
    state.calls.push(call);
    const error = state.failNext.get(call);
    if (error !== undefined) {
      state.failNext.delete(call);
      throw new Error(error);
    }
  }

  function resource(rid: number): FakeImage {
    const image = resources.get(rid);
    if (image === undefined) throw new Error(`Unknown image resource ${rid}`);
    return image;
  }

  const shell: OutputShell = {
    isAvailable: () => state.available,
    async writeClipboardText(text) {
      check("write_text");
      state.clipboard = { text };
    },
    async writeClipboardImage(rid) {
      check("write_image");
      state.clipboard = { image: resource(rid) };
    },
    async readClipboardImage() {
      check("read_image");
      if (state.clipboard === null || !("image" in state.clipboard)) return null;
      resources.set(nextId, state.clipboard.image);
      return nextId++;
    },
    async clearClipboard() {
      check("clear");
      state.clipboard = null;
    },
    async imageFromBytes(base64) {
      check("from_bytes");
      const image = decodable.get(base64);
      if (image === undefined) throw new Error("Unrecognized image file format");
      resources.set(nextId, image);
      return nextId++;
    },
    async imageSize(rid) {
      check("size");
      const { width, height } = resource(rid);
      return { width, height };
    },
    async imagePng(rid) {
      check("png");
      return resource(rid).png;
    },
    async imageFingerprint(rid) {
      check("fingerprint");
      const { width, height, rgba } = resource(rid);
      return clipboardFingerprint(width, height, rgba);
    },
    async dropImage(rid) {
      check("drop");
      resources.delete(rid);
    },
    async showSaveDialog(options) {
      check(`save_dialog ${JSON.stringify(options)}`);
      return state.saveDialogAnswer;
    },
    async savePngFile(path, pngBase64) {
      check("save_png_file");
      state.savedFiles.set(path, pngBase64);
    },
  };

  return {
    shell,
    state,
    /** Registers a PNG payload the fake "decodes" into the given pixels. */
    png(payload: string, width: number, height: number, rgba: Uint8Array): string {
      decodable.set(payload, { width, height, rgba, png: payload });
      return payload;
    },
    liveResources: () => resources.size,
  };
}
