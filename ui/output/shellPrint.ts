import { pageChannel, type CoreChannel } from "../services/coreChannel";
import { decodeCoreError } from "../services/coreErrors";
import { fail, failWith, ok, type Result } from "../services/result";
import { readPrintFinish, readPrintStart, type PrintFinish, type PrintStarted } from "./printOutcome";

export const PRINT_FINISHED_EVENT = "print-finished";

const DATA_URL_PREFIX = "data:image/png;base64,";

/**
 * Prints a PNG data URL through the core's print dialog, modal to this window. The reply says
 * whether the dialog was shown; its end arrives later as the "print-finished" event.
 */
export async function printInShell(
  dataUrl: string,
  channel: Pick<CoreChannel, "invoke" | "listen"> = pageChannel,
): Promise<Result<PrintStarted>> {
  if (!dataUrl.startsWith(DATA_URL_PREFIX) || dataUrl.length === DATA_URL_PREFIX.length) {
    return fail("status.nothing_to_print");
  }
  let settle: (finish: PrintFinish) => void = () => undefined;
  const finished = new Promise<PrintFinish>((resolve) => (settle = resolve));
  const unlisten = await channel.listen(PRINT_FINISHED_EVENT, (payload) => {
    unlisten();
    settle(readPrintFinish(payload));
  });
  let reply: unknown;
  try {
    reply = await channel.invoke("print_png", { pngBase64: dataUrl.slice(DATA_URL_PREFIX.length) });
  } catch (error) {
    unlisten();
    return failWith(decodeCoreError(error, "Print failed"));
  }
  const start = readPrintStart(reply);
  if (!start.ok || start.data === "cancelled") unlisten();
  if (!start.ok) return start;
  return ok({ dialog: start.data, finished: start.data === "shown" ? finished : null });
}
