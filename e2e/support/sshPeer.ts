// A real OpenSSH sshd on loopback for SFTP uploads: its own port, host key and config, admitting
// one throwaway system user by a client key without a passphrase. Creating the user and starting
// sshd need root (CI runs as root); `canRunSshPeer` says whether this run can.
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { join } from "node:path";
import { stopProcess } from "./childProcess";
import { scaled } from "./timeScale";

export const canRunSshPeer = (): boolean => process.getuid?.() === 0;

export interface SshPeer {
  readonly port: number;
  readonly user: string;
  /** The user's home directory on the server. */
  readonly home: string;
  /** The client's private key (no passphrase) that the server admits. */
  readonly clientKey: string;
  stop(): Promise<void>;
}

let userCounter = 0;

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      server.close(() => (typeof address === "object" && address !== null ? resolve(address.port) : reject(new Error("no port"))));
    });
  });
}

const keygen = (file: string) => execFileSync("ssh-keygen", ["-q", "-t", "ed25519", "-N", "", "-f", file]);

/** Resolves once sshd reports that it listens; rejects if it ends or stays silent first. */
function listening(sshd: ChildProcess): Promise<void> {
  return new Promise((resolve, reject) => {
    let log = "";
    const timer = setTimeout(() => reject(new Error(`sshd did not start listening:\n${log}`)), scaled(10_000));
    sshd.stderr?.on("data", (chunk: Buffer) => {
      log += chunk.toString();
      if (log.includes("Server listening on 127.0.0.1")) {
        clearTimeout(timer);
        resolve();
      }
    });
    sshd.once("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`sshd exited (${String(code)}):\n${log}`));
    });
  });
}

/** Starts sshd in a fresh folder under `parent` with a new throwaway user. */
export async function startSshPeer(parent: string): Promise<SshPeer> {
  mkdirSync(parent, { recursive: true });
  const dir = mkdtempSync(join(parent, "sshd-"));
  chmodSync(dir, 0o755);
  const home = join(dir, "home");
  mkdirSync(join(home, ".ssh"), { recursive: true });
  userCounter += 1;
  const user = `qfe2e${process.pid}x${userCounter}`;
  execFileSync("useradd", ["-M", "-d", home, "-s", "/bin/bash", user]);
  const removeUser = () => execFileSync("userdel", [user], { stdio: "ignore" });
  try {
    keygen(join(dir, "host_key"));
    const clientKey = join(dir, "client_key");
    keygen(clientKey);
    writeFileSync(join(home, ".ssh", "authorized_keys"), readFileSync(`${clientKey}.pub`));
    execFileSync("chown", ["-R", user, home]);
    chmodSync(home, 0o755);
    chmodSync(join(home, ".ssh"), 0o700);
    chmodSync(join(home, ".ssh", "authorized_keys"), 0o600);

    const port = await freePort();
    const config = join(dir, "sshd_config");
    writeFileSync(
      config,
      [
        `Port ${port}`,
        "ListenAddress 127.0.0.1",
        `HostKey ${join(dir, "host_key")}`,
        `PidFile ${join(dir, "sshd.pid")}`,
        "PasswordAuthentication no",
        "PubkeyAuthentication yes",
        "UsePAM yes",
        `AllowUsers ${user}`,
        "StrictModes no",
        "Subsystem sftp internal-sftp",
        "",
      ].join("\n"),
    );
    mkdirSync("/run/sshd", { recursive: true });
    const sshd = spawn("/usr/sbin/sshd", ["-D", "-e", "-f", config], { stdio: ["ignore", "ignore", "pipe"] });
    try {
      await listening(sshd);
    } catch (error) {
      await stopProcess(sshd);
      throw error;
    }
    return {
      port,
      user,
      home,
      clientKey,
      async stop() {
        await stopProcess(sshd);
        removeUser();
      },
    };
  } catch (error) {
    removeUser();
    throw error;
  }
}
