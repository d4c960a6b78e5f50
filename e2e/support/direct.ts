import { spawn } from "node:child_process";
import { appBinary } from "./paths";
import { scaled } from "./timeScale";

export interface DirectRun {
  status: number | null;
  signal: NodeJS.Signals | null;
  stderr: string;
}

/** Runs the binary without WebDriver and waits for it to end (or kills it after `limitMs`, scaled). */
export function runBinary(env: NodeJS.ProcessEnv, limitMs = 15_000): Promise<DirectRun> {
  return new Promise((resolve) => {
    const child = spawn(appBinary, [], { env, stdio: ["ignore", "ignore", "pipe"] });
    let stderr = "";
    child.stderr?.on("data", (chunk: Buffer) => (stderr += chunk.toString()));
    const timer = setTimeout(() => child.kill("SIGKILL"), scaled(limitMs));
    child.on("exit", (status, signal) => {
      clearTimeout(timer);
      resolve({ status, signal, stderr });
    });
  });
}
