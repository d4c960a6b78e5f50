/**
 * A crash of the native core leaves a small record that the next start hands to the page; the
 * main view turns it into the pending crash, so the crash window tells the user about it.
 */

import type { CoreChannel } from "./coreChannel";
import type { WireCoreCrashRecord } from "./commands";
import { CORE_CRASH_SOURCE, type PendingCrash } from "./crashRecord";
import { recordCrash, type RecordOptions } from "./crashReporter";


export function coreCrashMessage(record: WireCoreCrashRecord): string {
  const detail = record.detail?.trim() ?? "";
  return `The Quillframe core stopped (${record.reason})${detail === "" ? "" : `: ${detail}`}`;
}

/** Takes the core's crash record, if the previous run left one, and records it as the pending crash. */
export async function adoptCoreCrashRecord(
  channel: Pick<CoreChannel, "invoke" | "isDesktopShell">,
  options: RecordOptions = {},
): Promise<PendingCrash | null> {
  if (!channel.isDesktopShell()) return null;
  let record: WireCoreCrashRecord | null;
  try {
    record = await channel.invoke("take_core_crash_record");
  } catch {
    return null;
  }
  if (record === null) return null;
  const at = Number.isFinite(record.occurredAtMs) ? new Date(record.occurredAtMs) : new Date();
  return recordCrash(coreCrashMessage(record), null, { source: CORE_CRASH_SOURCE, name: null }, { now: at, ...options });
}
