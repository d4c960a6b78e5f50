import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, mkdirSync, chmodSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Readable } from "node:stream";

/** A private X server and D-Bus session bus, so no test touches the developer's desktop. */
export interface Desktop {
  display: string;
  dbusAddress: string;
  root: string;
  stop(): Promise<void>;
}

/** The first line a child process writes on `stream`: how Xvfb, dbus-daemon and the test peers say they are ready. */
export function firstLine(stream: Readable, what: string, timeoutMs = 10_000): Promise<string> {
  return new Promise((resolve, reject) => {
    let text = "";
    const timer = setTimeout(() => reject(new Error(`${what} did not start in ${timeoutMs} ms`)), timeoutMs);
    stream.on("data", (chunk: Buffer) => {
      text += chunk.toString();
      const end = text.indexOf("\n");
      if (end >= 0) {
        clearTimeout(timer);
        resolve(text.slice(0, end).trim());
      }
    });
    stream.on("end", () => {
      clearTimeout(timer);
      reject(new Error(`${what} exited before it was ready`));
    });
  });
}

export function stopProcess(child: ChildProcess, timeoutMs = 5_000): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    const timer = setTimeout(() => child.kill("SIGKILL"), timeoutMs);
    child.once("exit", () => {
      clearTimeout(timer);
      resolve();
    });
    child.kill("SIGTERM");
  });
}

export interface DesktopOptions {
  /** The X screen's size as WIDTHxHEIGHT; big enough for the largest window a test sets. */
  screen?: string;
  /**
   * Runs the server with -noreset, so a picture painted on the root window and monitors set with
   * `xrandr --setmonitor` stay when the client that made them disconnects.
   */
  noReset?: boolean;
}

export async function startDesktop(options: DesktopOptions = {}): Promise<Desktop> {
  const root = mkdtempSync(join(tmpdir(), "qf-e2e-"));
  const runtime = join(root, "dbus");
  mkdirSync(runtime, { recursive: true });
  chmodSync(runtime, 0o700);

  const resetFlags = options.noReset === true ? ["-noreset"] : [];
  const xvfb = spawn("Xvfb", ["-displayfd", "3", ...resetFlags, "-screen", "0", `${options.screen ?? "1280x800"}x24`, "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  const displayNumber = await firstLine(xvfb.stdio[3] as Readable, "Xvfb");

  const dbus = spawn(
    "dbus-daemon",
    ["--session", "--nofork", "--print-address=1", `--address=unix:path=${join(runtime, "bus")}`],
    { stdio: ["ignore", "pipe", "ignore"] },
  );
  const dbusAddress = await firstLine(dbus.stdout as Readable, "dbus-daemon");

  return {
    display: `:${displayNumber}`,
    dbusAddress,
    root,
    async stop() {
      await stopProcess(dbus);
      await stopProcess(xvfb);
      rmSync(root, { recursive: true, force: true });
    },
  };
}
