import { printFinishStatus, printStartStatus, readPrintFinish, readPrintStart } from "./printOutcome";

const NO_REPORT = "Print failed: the print dialog did not report back";

describe("the core's print replies", () => {
  it.each([
    [{ dialog: "shown" }, { ok: true, data: "shown" }],
    [{ dialog: "cancelled" }, { ok: true, data: "cancelled" }],
    [null, { ok: false, error: { key: NO_REPORT } }],
    [true, { ok: false, error: { key: NO_REPORT } }],
    [{ dialog: "opened" }, { ok: false, error: { key: NO_REPORT } }],
  ])("the reply %j reads as %j", (reply, expected) => {
    expect(readPrintStart(reply)).toEqual(expected);
  });

  it.each([
    [{ outcome: "printed" }, { outcome: "printed" }],
    [{ outcome: "cancelled" }, { outcome: "cancelled" }],
    [{ outcome: "failed", error: "Print failed: printer on fire" }, { outcome: "failed", error: "Print failed: printer on fire" }],
    [{ outcome: "failed" }, { outcome: "failed", error: NO_REPORT }],
    [{ outcome: "printed?" }, { outcome: "failed", error: NO_REPORT }],
    [undefined, { outcome: "failed", error: NO_REPORT }],
  ])("the end %j reads as %j", (payload, expected) => {
    expect(readPrintFinish(payload)).toEqual(expected);
  });

  it("says the dialog opened only when it was shown, and reports each end", () => {
    expect(printStartStatus("shown")).toEqual({ key: "status.print_dialog_opened" });
    expect(printStartStatus("cancelled")).toEqual({ key: "status.print_cancelled" });
    expect(printFinishStatus({ outcome: "printed" })).toEqual({ key: "status.print_sent" });
    expect(printFinishStatus({ outcome: "cancelled" })).toEqual({ key: "status.print_cancelled" });
    expect(printFinishStatus({ outcome: "failed", error: "Print failed: no paper" })).toEqual({ key: "Print failed: no paper" });
  });
});
