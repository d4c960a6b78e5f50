import { execFile } from "node:child_process";
import { readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { tmpdir } from "node:os";
import { promisify } from "node:util";

const run = promisify(execFile);

/**
 * Wall times in ms of `runs` runs of a command (after `warmups` untimed ones), taken by
 * hyperfine without a shell, so each sample is one process from fork to exit.
 */
export async function timeCommand(argv: readonly string[], env: NodeJS.ProcessEnv, runs: number, warmups = 1): Promise<number[]> {
  const json = join(tmpdir(), `qf-hyperfine-${process.pid}-${Date.now()}.json`);
  const quoted = argv.map((word) => `'${word.replace(/'/g, "'\\''")}'`).join(" ");
  try {
    await run("hyperfine", ["--style", "none", "-N", "--warmup", String(warmups), "--runs", String(runs), "--export-json", json, quoted], {
      env,
      maxBuffer: 16 << 20,
    });
    const report = JSON.parse(readFileSync(json, "utf8")) as { results: Array<{ times: number[] }> };
    return (report.results[0]?.times ?? []).map((seconds) => seconds * 1000);
  } finally {
    rmSync(json, { force: true });
  }
}
