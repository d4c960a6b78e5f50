import type { WebDriver } from "selenium-webdriver";

/**
 * The screenshot-history entries as the page stored them, newest first, read straight from its
 * storage: the index under "quillframe.history" and each entry's record and snapshot record.
 * Null until an index is stored.
 */
export async function storedHistoryEntries<T>(driver: WebDriver): Promise<T[] | null> {
  return (await driver.executeScript(`
    const read = (key) => { const text = localStorage.getItem(key); return text === null ? null : JSON.parse(text); };
    const index = read("quillframe.history");
    if (index === null || !Array.isArray(index.ids)) return null;
    return index.ids.map((id) => ({ ...read("quillframe.history.entry." + id), snapshot: read("quillframe.history.snapshot." + id) }));`)) as T[] | null;
}
