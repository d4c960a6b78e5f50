// The app's web content process, read from /proc: its pid, peak and current resident memory,
// and the CPU time it has used (all its threads: the page, its workers, the compilers).
import { execFile } from "node:child_process";
import { readFileSync } from "node:fs";
import { promisify } from "node:util";

const run = promisify(execFile);
const TICKS_PER_SECOND = 100;

/** The pid of the first WebKitWebProcess under the app's process. */
export async function webProcessPid(appPid: number): Promise<number> {
  const { stdout } = await run("ps", ["-e", "-o", "pid=,ppid=,comm="]);
  const rows = stdout.trim().split("\n").map((line) => line.trim().split(/\s+/));
  const queue = [String(appPid)];
  while (queue.length > 0) {
    const pid = queue.shift() ?? "";
    if (rows.find((row) => row[0] === pid)?.[2]?.startsWith("WebKitWebProces") === true) return Number(pid);
    queue.push(...rows.filter((row) => row[1] === pid).map((row) => row[0] ?? ""));
  }
  throw new Error(`no web process under ${appPid}`);
}

function statusKib(pid: number, field: "VmHWM" | "VmRSS"): number {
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
