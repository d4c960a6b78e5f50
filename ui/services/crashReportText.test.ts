import type { PendingCrash } from "./crashRecord";
import { crashReportBody, crashReportText } from "./crashReportText";

const CRASH: PendingCrash = {
  reportId: "r-1",
  errorMessage: "x is undefined",
  stack: "f@index.js:1:2",
  context: "--- Context ---\nonline: true",
  source: "error",
  name: "TypeError",
  filename: "index.js",
  lineno: 12,
  colno: 5,
  occurredAt: "2026-02-03T04:05:06.000Z",
};

describe("crash report text", () => {
  it("writes headline, source, location, stack and context", () => {
    expect(crashReportText(CRASH)).toBe(
      [
        "TypeError: x is undefined",
        "Source: error",
        "Location: index.js:12:5",
        "",
        "--- Stack ---",
        "f@index.js:1:2",
        "",
        "--- Context ---",
        "online: true",
      ].join("\n"),
    );
  });

  it.each([
    ["a message that starts with the name", { errorMessage: "TypeError: bad" }, "TypeError: bad\nSource: error\nLocation: index.js:12:5"],
    ["a line without a file", { filename: null }, "TypeError: x is undefined\nSource: error\nLocation: line 12:5"],
    ["a file without a line", { lineno: null, colno: null }, "TypeError: x is undefined\nSource: error\nLocation: index.js"],
    ["nothing but the message", { name: null, source: null, filename: null, lineno: null, colno: null }, "x is undefined"],
  ])("%s", (_, change, expected) => {
    expect(crashReportText({ ...CRASH, stack: null, context: null, ...change })).toBe(expected);
  });

  it("builds the request body in order, scrubbing the report text", () => {
    const body = crashReportBody(
      { ...CRASH, stack: "at /home/alice/x.js:1:1" },
      { appVersion: "1.2.3", userAgent: "Mozilla/5.0 (X11; Linux aarch64) AppleWebKit/605.1.15", screenWidth: 1920, screenHeight: 1080 },
    );
    expect(Object.keys(body)).toEqual([
      "report_id", "app_version", "os", "arch", "webview", "monitor_count", "primary_resolution", "error_message", "stack", "occurred_at",
    ]);
    expect(body).toMatchObject({ report_id: "r-1", app_version: "1.2.3", os: "linux", arch: "aarch64", monitor_count: 1, primary_resolution: "1920x1080" });
    expect(body.stack).toContain("at /home/<user>/x.js:1:1");
  });
});
