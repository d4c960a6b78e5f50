// A real OpenSSH sshd on loopback for SFTP uploads: its own port, host key and config, admitting
// one throwaway system user by password, by a client key without a passphrase and by one with a
// passphrase; `startSshAgent` runs an ssh-agent holding a key. Creating the user and starting
// sshd need root (CI runs as root); `canRunSshPeer` says whether this run can.
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { firstLine, stopProcess } from "./childProcess";
import { scaled } from "./timeScale";
import { freePort } from "./freePort";

export const canRunSshPeer = (): boolean => process.getuid?.() === 0;

export interface SshPeer {
  readonly port: number;
  readonly user: string;
  /** The user's home directory on the server. */
  readonly home: string;
  /** The user's password. */
  readonly password: string;
  /** The client's private key (no passphrase) that the server admits. */
  readonly clientKey: string;
  /** A second admitted key, protected by `passphrase`. */
  readonly passphraseKey: string;
  readonly passphrase: string;
  stop(): Promise<void>;
}

let userCounter = 0;

const keygen = (file: string, passphrase = "") => execFileSync("ssh-keygen", ["-q", "-t", "ed25519", "-N", passphrase, "-f", file]);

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
    const password = `pw ${userCounter} of the peer`;
    execFileSync("chpasswd", { input: `${user}:${password}\n` });
    keygen(join(dir, "host_key"));
    const clientKey = join(dir, "client_key");
    keygen(clientKey);
    const passphraseKey = join(dir, "passphrase_key");
    const passphrase = "open sesame";
    keygen(passphraseKey, passphrase);
    writeFileSync(
      join(home, ".ssh", "authorized_keys"),
      Buffer.concat([readFileSync(`${clientKey}.pub`), readFileSync(`${passphraseKey}.pub`)]),
    );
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
        "PasswordAuthentication yes",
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
      password,
      clientKey,
      passphraseKey,
      passphrase,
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

export interface SshAgent {
  /** The agent's socket, for SSH_AUTH_SOCK. */
  readonly socket: string;
  stop(): Promise<void>;
}

/** Starts an ssh-agent of its own on a socket in `dir` and adds `key` to it. */
export async function startSshAgent(dir: string, key: string): Promise<SshAgent> {
  const socket = join(dir, "agent.sock");
  const agent = spawn("ssh-agent", ["-D", "-a", socket], { stdio: ["ignore", "pipe", "ignore"] });
  try {
    // In the foreground the agent prints its settings once the socket listens.
    await firstLine(agent.stdout, "ssh-agent");
    execFileSync("ssh-add", [key], { env: { ...process.env, SSH_AUTH_SOCK: socket }, stdio: "ignore" });
  } catch (error) {
    await stopProcess(agent);
    throw error;
  }
  return { socket, stop: () => stopProcess(agent) };
}
