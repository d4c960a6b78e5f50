import { readPendingCrash, writePendingCrash, type CrashStorage, type PendingCrash } from "./crashRecord";
import { sendPendingCrash, type HttpPost, type HttpReply } from "./crashSend";

function memory(): CrashStorage {
  const values = new Map<string, string>();
  return {
    getItem: (key) => values.get(key) ?? null,
    setItem: (key, value) => void values.set(key, value),
    removeItem: (key) => void values.delete(key),
  };
}

const CRASH: PendingCrash = {
  reportId: "r-9",
  errorMessage: "boom",
  stack: null,
  context: null,
  source: "error",
  name: null,
  filename: null,
  lineno: null,
  colno: null,
  occurredAt: "2026-02-03T04:05:06.000Z",
};
const ENVIRONMENT = { appVersion: "0.1.0", userAgent: "Linux x86_64", screenWidth: 800, screenHeight: 600 };

async function send(post: HttpPost, pending: PendingCrash | null = CRASH) {
  const storage = memory();
  writePendingCrash(pending, storage);
  const result = await sendPendingCrash({ post, serviceUrl: "https://crash.example/api/", environment: ENVIRONMENT, storage });
  return { result, kept: readPendingCrash(storage) };
}

const reply = (status: number, body: unknown) => () => Promise.resolve<HttpReply>({ status, body });

describe("sending the pending crash", () => {
  it("posts the report as JSON and clears it once the service accepts it", async () => {
    const post = vi.fn<HttpPost>(reply(200, { ok: true, data: { id: "x" } }));
    const { result, kept } = await send(post);
    expect(result.ok).toBe(true);
    expect(kept).toBeNull();
    const [url, request] = post.mock.calls[0] ?? [];
    expect(url).toBe("https://crash.example/api/crash-reports");
    expect(request?.headers).toEqual({ "Content-Type": "application/json", Accept: "application/json" });
    expect(JSON.parse(request?.body ?? "{}")).toMatchObject({ report_id: "r-9", error_message: "boom", stack: "boom\nSource: error" });
  });

  it.each([
    ["200 with ok false", reply(200, { ok: false, error: "quota exceeded" }), "quota exceeded"],
    ["200 without data", reply(200, { ok: true }), "Crash report API error (200)"],
    ["a server error without a message", reply(503, "Service Unavailable"), "Crash report API error (503)"],
    ["a network failure", () => Promise.reject(new Error("connection refused")), "connection refused"],
    ["a failure without text", () => Promise.reject(new Error("")), "Crash report request failed"],
  ])("keeps the report on %s", async (_, post, message) => {
    const { result, kept } = await send(post);
    expect(result).toEqual({ ok: false, error: { key: message } });
    expect(kept).toEqual(CRASH);
  });

  it("fails without a pending crash", async () => {
    const post = vi.fn<HttpPost>();
    expect((await send(post, null)).result).toEqual({ ok: false, error: { key: "errors.crash_report_not_found" } });
    expect(post).not.toHaveBeenCalled();
  });
});
