// The X CLIPBOARD selection as another client sees it, through xclip.
import { spawn, type ChildProcess } from "node:child_process";
import { stopProcess } from "./childProcess";
import { scaled } from "./timeScale";

export interface ClipboardRead {
  /** xclip's exit status: 0 when the selection had the target, 1 when it did not. */
  readonly status: number | null;
  readonly stdout: Buffer;
}

/** Reads the CLIPBOARD selection in one target (such as "image/png" or "TARGETS"). */
export function readClipboard(display: string, target: string): Promise<ClipboardRead> {
  return new Promise((resolve) => {
    const child = spawn("xclip", ["-selection", "clipboard", "-t", target, "-o"], {
      env: { ...process.env, DISPLAY: display },
      stdio: ["ignore", "pipe", "ignore"],
    });
    const chunks: Buffer[] = [];
    child.stdout.on("data", (chunk: Buffer) => chunks.push(chunk));
    const timer = setTimeout(() => child.kill("SIGKILL"), scaled(10_000));
    child.on("exit", (status) => {
      clearTimeout(timer);
      resolve({ status, stdout: Buffer.concat(chunks) });
    });
  });
}

/** The CLIPBOARD selection's PNG, or an empty buffer when it holds none. */
export async function clipboardPng(display: string): Promise<Buffer> {
  return (await readClipboard(display, "image/png")).stdout;
}

/** Another program owning the clipboard: xclip serving `bytes` in one target until stopped. */
export interface ClipboardOwner {
  stop(): Promise<void>;
}

/** Makes xclip, in the foreground, the CLIPBOARD owner offering `bytes` as `target`. */
export async function offerClipboard(display: string, target: string, bytes: Buffer): Promise<ClipboardOwner> {
  const child: ChildProcess = spawn("xclip", ["-quiet", "-selection", "clipboard", "-t", target, "-i"], {
    env: { ...process.env, DISPLAY: display },
    stdio: ["pipe", "ignore", "ignore"],
  });
  child.stdin?.end(bytes);
  // xclip takes the selection once it has read all of its input.
  const deadline = Date.now() + scaled(10_000);
  while ((await readClipboard(display, target)).stdout.compare(bytes) !== 0) {
    if (Date.now() > deadline || child.exitCode !== null) throw new Error("xclip did not take the clipboard");
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return { stop: () => stopProcess(child) };
}
