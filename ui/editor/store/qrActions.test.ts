import { describe, expect, it } from "vitest";
import { fail, ok, type Result } from "../../services/result";
import type { QrHit } from "../../recognition/qr/qrHit";
import { createTestKit, fakeImage } from "./editorStoreTestKit";

const BOUNDS = { x: 10, y: 10, width: 40, height: 40 };
const hit = (data: string): QrHit => ({ id: "qr-0", data, bounds: BOUNDS });

/** A QR port whose scans wait until the test settles them. */
function controlledQr() {
  const scans: { image: string | null; signal: AbortSignal | undefined; settle: (result: Result<QrHit[]>) => void }[] = [];
  return {
    scans,
    port: {
      detectQrCodes: (image: string | null, signal?: AbortSignal) => new Promise<Result<QrHit[]>>((settle) => scans.push({ image, signal, settle })),
    },
  };
}

async function kitWith(data: string) {
  const opened: string[] = [];
  const copied: string[] = [];
  const kit = createTestKit({
    qr: { detectQrCodes: async () => ok([hit(data)]) },
    openUrl: async (url) => {
      opened.push(url);
      return ok(true as const);
    },
    copyText: async (text) => {
      copied.push(text);
      return ok(true as const);
    },
  });
  await kit.store.getState().loadImageDataUrl(fakeImage(100, 100));
  await kit.store.getState().scanQrCodes();
  return { kit, opened, copied };
}

describe("scanQrCodes", () => {
  it("stores the hit and says how many were found; a scan with none leaves the status", async () => {
    const { kit } = await kitWith("https://example.org");
    expect(kit.store.getState()).toMatchObject({ qrHits: [hit("https://example.org")], qrScanning: false });
    expect(kit.store.getState().statusMessage).toEqual({ key: "status.found_count_qr_code_s_click_to_open", params: { count: 1 } });
    const empty = createTestKit({ qr: { detectQrCodes: async () => ok([]) } });
    await empty.store.getState().loadImageDataUrl(fakeImage(10, 10));
    empty.store.getState().setStatusMessage({ key: "status.text_copied" });
    await empty.store.getState().scanQrCodes();
    expect(empty.store.getState().statusMessage).toEqual({ key: "status.text_copied" });
  });

  it("drops the result of a scan whose image was replaced meanwhile", async () => {
    const qr = controlledQr();
    const kit = createTestKit({ qr: qr.port });
    await kit.store.getState().loadImageDataUrl(fakeImage(100, 100));
    const first = kit.store.getState().scanQrCodes();
    await kit.store.getState().loadImageDataUrl(fakeImage(20, 20));
    const second = kit.store.getState().scanQrCodes();
    qr.scans[0]?.settle(ok([hit("old")]));
    await first;
    expect(kit.store.getState().qrHits).toEqual([]);
    qr.scans[1]?.settle(ok([hit("new")]));
    await second;
    expect(kit.store.getState().qrHits).toEqual([hit("new")]);
  });

  it("ends the running scan when a new one starts or when it is cancelled", async () => {
    const qr = controlledQr();
    const kit = createTestKit({ qr: qr.port });
    await kit.store.getState().loadImageDataUrl(fakeImage(100, 100));
    const first = kit.store.getState().scanQrCodes();
    const second = kit.store.getState().scanQrCodes();
    expect([qr.scans[0]?.signal?.aborted, qr.scans[1]?.signal?.aborted]).toEqual([true, false]);
    qr.scans[0]?.settle(fail("QR scan cancelled"));
    await first;
    expect(kit.store.getState().qrScanning).toBe(true);
    kit.store.getState().cancelQrScan();
    expect(qr.scans[1]?.signal?.aborted).toBe(true);
    expect(kit.store.getState().qrScanning).toBe(false);
    qr.scans[1]?.settle(ok([hit("late")]));
    await second;
    expect(kit.store.getState()).toMatchObject({ qrHits: [], qrScanning: false });
  });

  it("fails silently", async () => {
    const kit = createTestKit({ qr: { detectQrCodes: async () => fail("Failed to load image") } });
    await kit.store.getState().loadImageDataUrl(fakeImage(10, 10));
    kit.store.getState().setStatusMessage(null);
    await kit.store.getState().scanQrCodes();
    expect(kit.store.getState()).toMatchObject({ qrHits: [], qrScanning: false, statusMessage: null });
  });
});

describe("openQrHit", () => {
  it.each([
    ["an https link, trimmed", "  https://example.org/page  ", ["https://example.org/page"], [], "status.opened_qr_link"],
    ["an http link", "http://example.org", ["http://example.org"], [], "status.opened_qr_link"],
    ["an ftp link, copied", "ftp://files.example.org/report.pdf", [], ["ftp://files.example.org/report.pdf"], "status.qr_content_copied"],
    ["plain text, copied", "WIFI:S:home;T:WPA;P:secret;;", [], ["WIFI:S:home;T:WPA;P:secret;;"], "status.qr_content_copied"],
  ])("%s", async (_name, data, opened, copied, key) => {
    const kit = await kitWith(data);
    await kit.kit.store.getState().openQrHit("qr-0");
    expect(kit.opened).toEqual(opened);
    expect(kit.copied).toEqual(copied);
    expect(kit.kit.store.getState().statusMessage).toEqual({ key });
  });

  it("knows no other id", async () => {
    const { kit, opened, copied } = await kitWith("https://example.org");
    await kit.store.getState().openQrHit("qr-7");
    expect([opened, copied]).toEqual([[], []]);
    expect(kit.store.getState().statusMessage).toEqual({ key: "status.qr_code_not_found" });
  });
});
