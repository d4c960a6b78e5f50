import { BREADCRUMB_MAX_CHARS, clearBreadcrumbs, listBreadcrumbs, recordBreadcrumb } from "./breadcrumbs";

const AT = new Date("2026-03-04T05:06:07.089Z");

describe("breadcrumbs", () => {
  beforeEach(clearBreadcrumbs);

  it("stamps the UTC time of day and joins the trimmed detail", () => {
    recordBreadcrumb("ocr.start", "  eng+deu ", AT);
    recordBreadcrumb("capture.done", "   ", AT);
    recordBreadcrumb("capture.cancel", null, AT);
    expect(listBreadcrumbs()).toEqual([
      "05:06:07.089 ocr.start eng+deu",
      "05:06:07.089 capture.done",
      "05:06:07.089 capture.cancel",
    ]);
  });

  it("keeps the last 40 of 41", () => {
    for (let i = 0; i < 41; i += 1) recordBreadcrumb("event", String(i), AT);
    const kept = listBreadcrumbs();
    expect(kept).toHaveLength(40);
    expect(kept[0]).toBe("05:06:07.089 event 1");
    expect(kept[39]).toBe("05:06:07.089 event 40");
  });

  it("scrubs the detail and cuts the entry to 160 characters", () => {
    recordBreadcrumb("upload.failed", `/home/alice/${"x".repeat(300)} token=abc123`, AT);
    const [entry] = listBreadcrumbs();
    expect(entry).toBe(`05:06:07.089 upload.failed /home/<user>/${"x".repeat(300)}`.slice(0, BREADCRUMB_MAX_CHARS));
  });

  it("hands out a copy and clears", () => {
    recordBreadcrumb("a", undefined, AT);
    const copy = listBreadcrumbs() as string[];
    copy.push("b");
    expect(listBreadcrumbs()).toHaveLength(1);
    clearBreadcrumbs();
    expect(listBreadcrumbs()).toEqual([]);
  });
});
