import { fail, ok, type MessageRecord, type Result } from "../services/result";

/** What became of the print dialog when the core was asked to print. */
export type PrintDialogStart = "shown" | "cancelled";

/** How a shown print dialog ended. */
export type PrintFinish =
  | { readonly outcome: "printed" }
  | { readonly outcome: "cancelled" }
  | { readonly outcome: "failed"; readonly error: string };

/** The dialog's start, and while it is shown, how it will end. */
export interface PrintStarted {
  readonly dialog: PrintDialogStart;
  readonly finished: Promise<PrintFinish> | null;
}

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null;

/** Reads the reply of `print_png`; anything else than a known answer is a failure, never a dialog. */
export function readPrintStart(reply: unknown): Result<PrintDialogStart> {
  const dialog = isRecord(reply) ? reply.dialog : undefined;
  if (dialog === "shown" || dialog === "cancelled") return ok(dialog);
  return fail("Print failed: the print dialog did not report back");
}

/** Reads the "print-finished" event; an unknown payload counts as a failure with that reason. */
export function readPrintFinish(payload: unknown): PrintFinish {
  const outcome = isRecord(payload) ? payload.outcome : undefined;
  if (outcome === "printed" || outcome === "cancelled") return { outcome };
  const error = isRecord(payload) && typeof payload.error === "string" && payload.error !== "" ? payload.error : null;
  return { outcome: "failed", error: error ?? "Print failed: the print dialog did not report back" };
}

export function printStartStatus(start: PrintDialogStart): MessageRecord {
  return { key: start === "shown" ? "status.print_dialog_opened" : "status.print_cancelled" };
}

export function printFinishStatus(finish: PrintFinish): MessageRecord {
  if (finish.outcome === "printed") return { key: "status.print_sent" };
  if (finish.outcome === "cancelled") return { key: "status.print_cancelled" };
  return { key: finish.error };
}
