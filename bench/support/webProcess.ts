// The app's web content process, read from /proc: its pid, peak and current resident memory,
// and the CPU time it has used (all its threads: the page, its workers, the compilers).
import { readFileSync } from "node:fs";
import { descendantsNamed } from "./processMemory";

const TICKS_PER_SECOND = 100;
const WEB_PROCESS = "WebKitWebProces";

/** The pids of the web content processes under the app's process. */
export function webProcessPids(appPid: number): number[] {
  return descendantsNamed(appPid, WEB_PROCESS);
}

/** The pid of the first web content process under the app's process. */
export function webProcessPid(appPid: number): number {
  const pid = webProcessPids(appPid)[0];
  if (pid === undefined) throw new Error(`no web process under ${appPid}`);
  return pid;
}

export function statusKib(pid: number, field: "VmHWM" | "VmRSS"): number {
  const status = readFileSync(`/proc/${pid}/status`, "utf8");
  return Number(new RegExp(`${field}:\\s+(\\d+)`).exec(status)?.[1] ?? "0");
}

export interface ProcessSample {
  readonly peakKib: number;
  readonly rssKib: number;
  /** User plus system CPU time so far. */
  readonly cpuMs: number;
}

export function sampleProcess(pid: number): ProcessSample {
  // Fields after the command name (which may hold spaces): utime and stime are the 12th and 13th.
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  const ticks = Number(fields[11] ?? "0") + Number(fields[12] ?? "0");
  return { peakKib: statusKib(pid, "VmHWM"), rssKib: statusKib(pid, "VmRSS"), cpuMs: (ticks * 1000) / TICKS_PER_SECOND };
}
