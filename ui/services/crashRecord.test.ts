import { LEGACY_PENDING_CRASH_KEY, PENDING_CRASH_KEY, readPendingCrash, writePendingCrash, type CrashStorage } from "./crashRecord";

function createMemoryStorage(): CrashStorage {
  const values = new Map<string, string>();
  return {
    getItem: (key) => values.get(key) ?? null,
    setItem: (key, value) => void values.set(key, value),
    removeItem: (key) => void values.delete(key),
  };
}

const V1 = {
  reportId: "local-1700000000000-00ff00ff",
  errorMessage: "boom",
  stack: 42,
  context: null,
  source: "somewhere-else",
  name: "TypeError",
  filename: "index.js",
  lineno: 3,
  colno: "7",
};

describe("pending crash storage", () => {
  it("reads a v1 record, mending wrong fields, and rewrites it as v2", () => {
    const storage = createMemoryStorage();
    storage.setItem(LEGACY_PENDING_CRASH_KEY, JSON.stringify(V1));
    const crash = readPendingCrash(storage);
    expect(crash).toMatchObject({ ...V1, stack: null, source: null, colno: null });
    expect(Number.isNaN(Date.parse(crash?.occurredAt ?? ""))).toBe(false);

    writePendingCrash(crash, storage);
    expect(storage.getItem(LEGACY_PENDING_CRASH_KEY)).toBeNull();
    expect(JSON.parse(storage.getItem(PENDING_CRASH_KEY) ?? "null")).toEqual(crash);
  });

  it("prefers v2 over v1, and clearing removes both", () => {
    const storage = createMemoryStorage();
    storage.setItem(LEGACY_PENDING_CRASH_KEY, JSON.stringify(V1));
    storage.setItem(PENDING_CRASH_KEY, JSON.stringify({ ...V1, reportId: "v2", occurredAt: "2026-01-01T00:00:00.000Z" }));
    expect(readPendingCrash(storage)?.reportId).toBe("v2");
    writePendingCrash(null, storage);
    expect([storage.getItem(PENDING_CRASH_KEY), storage.getItem(LEGACY_PENDING_CRASH_KEY)]).toEqual([null, null]);
  });

  it.each([
    ["a number as report id", JSON.stringify({ ...V1, reportId: 7 })],
    ["no error message", JSON.stringify({ reportId: "x" })],
    ["corrupt JSON", "{not json"],
    ["an array", "[]"],
  ])("reads %s as no pending crash", (_, stored) => {
    const storage = createMemoryStorage();
    storage.setItem(PENDING_CRASH_KEY, stored);
    expect(readPendingCrash(storage)).toBeNull();
  });

  it("ignores a storage that refuses to write", () => {
    const refusing = {
      getItem: () => null,
      setItem: () => {
        throw new Error("QuotaExceededError");
      },
      removeItem: () => undefined,
    };
    const crash = { ...V1, stack: null, source: null, colno: null, occurredAt: "2026-01-01T00:00:00.000Z" };
    expect(() => writePendingCrash(crash, refusing)).not.toThrow();
  });
});
