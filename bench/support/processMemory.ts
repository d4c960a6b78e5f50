import { readdirSync, readFileSync } from "node:fs";

/** Resident and proportional memory of one process or a group of them, in KiB. */
export interface MemoryFigures {
  readonly rssKib: number;
  readonly pssKib: number;
  readonly processes: number;
}

const NONE: MemoryFigures = { rssKib: 0, pssKib: 0, processes: 0 };

/** A "Name:   123 kB" field of a /proc status-like text, or 0 when it is missing. */
export function kibField(text: string, name: string): number {
  const match = new RegExp(`^${name}:\\s+(\\d+) kB`, "m").exec(text);
  return match ? Number(match[1]) : 0;
}

/** RSS and PSS of one process from its smaps_rollup; nothing when it has gone. */
export function processMemory(pid: number): MemoryFigures {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    return { rssKib: kibField(rollup, "Rss"), pssKib: kibField(rollup, "Pss"), processes: 1 };
  } catch {
    return NONE;
  }
}

export function sumMemory(figures: readonly MemoryFigures[]): MemoryFigures {
  return figures.reduce(
    (sum, one) => ({ rssKib: sum.rssKib + one.rssKib, pssKib: sum.pssKib + one.pssKib, processes: sum.processes + one.processes }),
    NONE,
  );
}

/** The parent pid and command name of every live process. */
function processTable(): { pid: number; ppid: number; name: string }[] {
  const table: { pid: number; ppid: number; name: string }[] = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      // "pid (name) state ppid ...": the name may hold spaces and parentheses.
      const close = stat.lastIndexOf(")");
      const name = stat.slice(stat.indexOf("(") + 1, close);
      const ppid = Number(stat.slice(close + 2).split(" ")[1]);
      table.push({ pid: Number(entry), ppid, name });
    } catch {
      // The process ended while the table was read.
    }
  }
  return table;
}

/** Every descendant of `root` whose command name starts with `prefix`. */
export function descendantsNamed(root: number, prefix: string): number[] {
  const table = processTable();
  const found: number[] = [];
  const parents = new Set([root]);
  for (let grown = true; grown; ) {
    grown = false;
    for (const process of table) {
      if (parents.has(process.ppid) && !parents.has(process.pid)) {
        parents.add(process.pid);
        grown = true;
        if (process.name.startsWith(prefix)) found.push(process.pid);
      }
    }
  }
  return found;
}

export function mib(kib: number): string {
  return `${(kib / 1024).toFixed(0)} MiB`;
}
