import { fail, failWith, ok, type Result } from "../services/result";
import type { Invoke, SavedScreenshot } from "../services/commands";
import { decodeCoreError } from "../services/coreErrors";
import { isCompletePngDataUrl } from "./pngPayload";

/** The core commands behind the history files, and whether the shell is there to run them. */
export interface HistoryFilesShell {
  isAvailable(): boolean;
  invoke: Invoke;
  /** For an image the page holds as a blob of a capture the core served, the URL it was served at. */
  servedUrlOf?: (imageUrl: string) => string | null;
  /** Reads an image the page holds (an object URL) as a data URL. */
  readAsDataUrl?: (imageUrl: string) => Promise<string>;
}

const CAPTURE_GONE = "errors.capture_no_longer_available";

/** The raw text of a failed call (not parsed), or the fallback. */
function rawMessage(error: unknown, fallback: string): string {
  if (typeof error === "string" && error !== "") return error;
  if (error instanceof Error && error.message !== "") return error.message;
  return fallback;
}

/** The unedited screenshots in the history folder, reached through the core. */
export function createHistoryFiles(shell: HistoryFilesShell) {
  async function folderCommand(
    command: "get_history_dir_path" | "open_history_folder",
    fallback: string,
  ): Promise<Result<string | null>> {
    if (!shell.isAvailable()) return fail("errors.history_folder_is_only_available_in_the_desktop");
    try {
      return ok(await shell.invoke(command));
    } catch (error) {
      return fail(rawMessage(error, fallback));
    }
  }

  async function savePayload(pngBase64: string): Promise<Result<{ filePath: string | null }>> {
    try {
      return ok({ filePath: await shell.invoke("save_history_screenshot", { pngBase64 }) });
    } catch (error) {
      return failWith(decodeCoreError(error, "Failed to save screenshot"));
    }
  }

  /** Saves the payload of a data URL: the text after its first comma. */
  function savePayloadOf(dataUrl: string): Promise<Result<{ filePath: string | null }>> {
    const comma = dataUrl.indexOf(",");
    return comma < 0 ? Promise.resolve(fail("errors.invalid_image_data")) : savePayload(dataUrl.slice(comma + 1));
  }

  return {
    /**
     * Writes the image's PNG into the history folder; outside the shell there is no file. A
     * capture the core served is written from the bytes the core still holds; only when it has
     * let them go are they read here and sent.
     */
    async saveOriginalScreenshot(imageUrl: string): Promise<Result<{ filePath: string | null }>> {
      if (imageUrl === "") return fail("errors.missing_screenshot_data");
      if (!shell.isAvailable()) return ok({ filePath: null });
      const served = shell.servedUrlOf?.(imageUrl) ?? null;
      if (served === null || shell.readAsDataUrl === undefined) return savePayloadOf(imageUrl);
      const saved = await savePayload(served);
      if (saved.ok || saved.error.key !== CAPTURE_GONE) return saved;
      try {
        return await savePayloadOf(await shell.readAsDataUrl(imageUrl));
      } catch {
        return fail("errors.invalid_image_data");
      }
    },

    /**
     * The image as a PNG data URL: from its file in the shell, else the data URL kept with the
     * entry. A file that is not a whole PNG (cut short, overwritten) is refused as damaged.
     */
    async loadOriginalScreenshot(path: string | null, fallbackDataUrl: string | null): Promise<Result<string>> {
      if (path !== null && path !== "" && shell.isAvailable()) {
        let dataUrl: string;
        try {
          dataUrl = `data:image/png;base64,${await shell.invoke("load_history_screenshot", { path })}`;
        } catch (error) {
          return failWith(decodeCoreError(error, "Failed to load screenshot"));
        }
        return isCompletePngDataUrl(dataUrl) ? ok(dataUrl) : fail("errors.history_screenshot_is_damaged_or_incomplete");
      }
      return fallbackDataUrl !== null && fallbackDataUrl !== ""
        ? ok(fallbackDataUrl)
        : fail("errors.history_screenshot_not_available");
    },

    async deleteOriginalScreenshot(path: string | null): Promise<Result<true>> {
      if (path === null || path === "" || !shell.isAvailable()) return ok(true);
      try {
        await shell.invoke("delete_history_screenshot", { path });
        return ok(true);
      } catch (error) {
        return failWith(decodeCoreError(error, "Failed to delete screenshot"));
      }
    },

    /** The history images in the history folder, newest first; none outside the shell. */
    async listSavedScreenshots(): Promise<Result<readonly SavedScreenshot[]>> {
      if (!shell.isAvailable()) return ok([]);
      try {
        return ok(await shell.invoke("list_history_screenshots"));
      } catch (error) {
        return failWith(decodeCoreError(error, "errors.history_folder_unreadable"));
      }
    },

    async getHistoryDir(): Promise<Result<string>> {
      const dir = await folderCommand("get_history_dir_path", "Failed to resolve history folder");
      return dir.ok ? ok(dir.data ?? "") : dir;
    },

    async openHistoryFolder(): Promise<Result<true>> {
      const opened = await folderCommand("open_history_folder", "Failed to open history folder");
      return opened.ok ? ok(true) : opened;
    },
  };
}

export type HistoryFiles = ReturnType<typeof createHistoryFiles>;
