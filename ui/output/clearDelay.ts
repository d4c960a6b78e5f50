/** How long a copied image stays on the clipboard when the timed clear is on. */
export const CLIPBOARD_CLEAR_DELAY_MS = 60000;

/**
 * Storage key of an optional shorter delay for the timed clipboard clear, in milliseconds.
 * Automated desktop tests set it so they need not wait a full minute; nothing in the program
 * writes it.
 */
export const CLIPBOARD_CLEAR_DELAY_OVERRIDE_KEY = "quillframe.clipboardClearDelayMs";

interface ReadableStorage {
  getItem(key: string): string | null;
}

/**
 * The delay before the timed clear: the stored override when it is a whole number of
 * milliseconds from 1 to the normal delay, otherwise the normal delay. Unreadable storage
 * counts as no override.
 */
export function clipboardClearDelayMs(storage: () => ReadableStorage | undefined): number {
  let text: string | null = null;
  try {
    // Reaching the page's storage itself throws where storage is blocked.
    text = storage()?.getItem(CLIPBOARD_CLEAR_DELAY_OVERRIDE_KEY) ?? null;
  } catch {
    return CLIPBOARD_CLEAR_DELAY_MS;
  }
  if (text === null || !/^\d+$/.test(text.trim())) return CLIPBOARD_CLEAR_DELAY_MS;
  const value = Number(text.trim());
  return value >= 1 && value <= CLIPBOARD_CLEAR_DELAY_MS ? value : CLIPBOARD_CLEAR_DELAY_MS;
}
