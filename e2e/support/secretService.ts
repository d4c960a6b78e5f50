import { execFile, spawn } from "node:child_process";
import { promisify } from "node:util";
import { waitFor } from "./app";

const run = promisify(execFile);

function busEnv(env: NodeJS.ProcessEnv): NodeJS.ProcessEnv {
  return { ...env, PATH: process.env.PATH };
}

async function busCall(env: NodeJS.ProcessEnv, method: string, ...args: string[]): Promise<string> {
  const { stdout } = await run(
    "gdbus",
    ["call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus", "--method", method, ...args],
    { env: busEnv(env) },
  );
  return stdout.trim();
}

/** gnome-keyring-daemon serving org.freedesktop.secrets, its login keyring unlocked with a throwaway password. */
export interface Keyring {
  stop(): Promise<void>;
}

/**
 * Starts the keyring on the bus and in the XDG directories of `env` (the app's own), as a desktop
 * session does at login. The daemon forks away; it is found again through its bus name.
 */
export async function startKeyring(env: NodeJS.ProcessEnv): Promise<Keyring> {
  await new Promise<void>((resolve, reject) => {
    const starter = spawn("gnome-keyring-daemon", ["--unlock", "--components=secrets"], {
      env: busEnv(env),
      stdio: ["pipe", "ignore", "ignore"],
    });
    starter.on("error", reject);
    starter.on("exit", (status) => (status === 0 ? resolve() : reject(new Error(`gnome-keyring-daemon exited ${status}`))));
    starter.stdin?.end("e2e-keyring-password");
  });
  await waitFor(
    async () => ((await busCall(env, "org.freedesktop.DBus.NameHasOwner", "org.freedesktop.secrets")) === "(true,)" ? true : undefined),
    "org.freedesktop.secrets on the bus",
  );
  const pid = Number(/\d+/.exec(await busCall(env, "org.freedesktop.DBus.GetConnectionUnixProcessID", "org.freedesktop.secrets"))?.[0]);
  return {
    async stop() {
      try {
        process.kill(pid, "SIGTERM");
      } catch {
        // already gone
      }
    },
  };
}

/** Runs secret-tool (libsecret's own client) against the same bus and keyring. */
export async function secretTool(env: NodeJS.ProcessEnv, args: string[]): Promise<{ status: number; stdout: string }> {
  try {
    const { stdout } = await run("secret-tool", args, { env: busEnv(env) });
    return { status: 0, stdout };
  } catch (error) {
    const failed = error as { code?: number; stdout?: string };
    return { status: failed.code ?? -1, stdout: failed.stdout ?? "" };
  }
}

/** Stores an entry the way another Secret Service client would (secret-tool reads the secret from stdin). */
export function storeWithSecretTool(env: NodeJS.ProcessEnv, label: string, attributes: string[], secret: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const child = spawn("secret-tool", ["store", "--label", label, ...attributes], { env: busEnv(env), stdio: ["pipe", "ignore", "ignore"] });
    child.on("error", reject);
    child.on("exit", (status) => (status === 0 ? resolve() : reject(new Error(`secret-tool store exited ${status}`))));
    child.stdin?.end(secret);
  });
}

/** The stored secret of a settings field, looked up the way any Secret Service client would. */
export async function lookupSettingsSecret(env: NodeJS.ProcessEnv, field: string): Promise<string | null> {
  const found = await secretTool(env, ["lookup", "application", "quillframe.settings", "field", field]);
  return found.status === 0 ? found.stdout : null;
}
