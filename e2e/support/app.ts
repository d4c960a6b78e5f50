import { spawn, type ChildProcess } from "node:child_process";
import { existsSync, mkdirSync, chmodSync, readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { Builder, By, Capabilities, type WebDriver } from "selenium-webdriver";
import type { Desktop } from "./desktop";
import { stopProcess } from "./childProcess";
import { appBinary, appWrapper } from "./paths";
import { scaled } from "./timeScale";
import { freePort } from "./freePort";

/** Per-user directories of one simulated user: each test gets its own, so state never leaks. */
export interface UserDirs {
  home: string;
  runtime: string;
  data: string;
  config: string;
  cache: string;
}

export function makeUserDirs(desktop: Desktop, name: string): UserDirs {
  const base = join(desktop.root, name);
  const dirs: UserDirs = {
    home: join(base, "home"),
    runtime: join(base, "runtime"),
    data: join(base, "data"),
    config: join(base, "config"),
    cache: join(base, "cache"),
  };
  for (const dir of Object.values(dirs)) mkdirSync(dir, { recursive: true });
  chmodSync(dirs.runtime, 0o700);
  return dirs;
}

/** The environment a desktop session would give the app, on the private X server and bus. */
export function appEnvironment(desktop: Desktop, dirs: UserDirs, extra: Record<string, string | undefined> = {}): NodeJS.ProcessEnv {
  const base: NodeJS.ProcessEnv = {
    PATH: process.env.PATH,
    LANG: "C.UTF-8",
    USER: process.env.USER ?? "root",
    DISPLAY: desktop.display,
    DBUS_SESSION_BUS_ADDRESS: desktop.dbusAddress,
    HOME: dirs.home,
    XDG_RUNTIME_DIR: dirs.runtime,
    XDG_DATA_HOME: dirs.data,
    XDG_CONFIG_HOME: dirs.config,
    XDG_CACHE_HOME: dirs.cache,
    NO_AT_BRIDGE: "1",
    GSETTINGS_BACKEND: "memory",
  };
  // An `undefined` in `extra` removes that variable from the environment.
  const merged = { ...base, ...extra };
  return Object.fromEntries(Object.entries(merged).filter(([, value]) => value !== undefined));
}

export function lockFile(dirs: UserDirs): string {
  return join(dirs.runtime, "quillframe.instance.lock");
}

/** Polls `probe` until it gives a value; fails after `limitMs` (scaled to the machine, see `scaled`). */
async function waitFor<T>(probe: () => T | undefined | Promise<T | undefined>, what: string, limitMs = 15_000): Promise<T> {
  const timeoutMs = scaled(limitMs);
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value !== undefined) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting ${timeoutMs} ms for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

export { waitFor };

/** The real app under a WebDriver session, with its pid and exit status observable. */
export interface AppUnderTest {
  driver: WebDriver;
  dirs: UserDirs;
  env: NodeJS.ProcessEnv;
  pid(): Promise<number>;
  /** What the app has written to standard error so far. */
  stderr(): string;
  /** The app's exit status once it has ended, or undefined while it runs. */
  exitStatus(): number | undefined;
  waitForExit(limitMs?: number): Promise<number>;
  /** Calls a command through the page's own bridge; resolves with {ok, value} or {ok:false, error}. */
  invoke(cmd: string, args?: Record<string, unknown>): Promise<{ ok: boolean; value?: unknown; error?: string }>;
  /** Sends a command without waiting for its reply (for commands that end the process). */
  send(cmd: string, args?: Record<string, unknown>): Promise<void>;
  stop(): Promise<void>;
}

export interface LaunchOptions {
  name: string;
  env?: Record<string, string | undefined>;
  dirs?: UserDirs;
  /**
   * "skip" (the default) passes a first start's welcome screen with its own Skip button, so the
   * app stores its first settings record as a user finishing onboarding would; "show" leaves it.
   */
  onboarding?: "skip" | "show";
  /** Command-line options for the app. */
  args?: string[];
}

const pageHas = async (driver: WebDriver, selector: string): Promise<boolean> =>
  (await driver.executeScript("return document.querySelector(arguments[0]) !== null", selector)) === true;

/** Waits for the main view; if it opened with the welcome screen, skips it and waits until it is gone. */
async function skipOnboarding(driver: WebDriver): Promise<void> {
  // A first page load on a busy machine can take well over the usual wait.
  await waitFor(async () => ((await pageHas(driver, ".qf-main-view")) ? true : undefined), "the main view", 45_000);
  // The welcome screen renders with the main view, so it is there now or not at all.
  if (!(await pageHas(driver, ".onboardingModal"))) return;
  await driver.findElement(By.css(".onboardingSkip")).click();
  await waitFor(async () => ((await pageHas(driver, ".onboardingModal")) ? undefined : true), "the welcome screen to close");
}

export async function launchApp(desktop: Desktop, options: LaunchOptions): Promise<AppUnderTest> {
  const dirs = options.dirs ?? makeUserDirs(desktop, options.name);
  const statusFile = join(dirs.home, "exit-status");
  const pidFile = join(dirs.home, "app-pid");
  const stderrFile = join(dirs.home, "app-stderr");
  rmSync(statusFile, { force: true }); // left by an earlier launch with the same directories
  rmSync(pidFile, { force: true });
  const env = appEnvironment(desktop, dirs, {
    QUILLFRAME_AUTOMATION: "1",
    QF_APP_BINARY: appBinary,
    QF_EXIT_STATUS_FILE: statusFile,
    QF_APP_PID_FILE: pidFile,
    QF_APP_STDERR_FILE: stderrFile,
    ...options.env,
  });
  const port = await freePort();
  const driverProcess: ChildProcess = spawn("WebKitWebDriver", [`--port=${port}`], { env, stdio: "ignore" });
  const server = `http://127.0.0.1:${port}`;
  await waitFor(async () => {
    try {
      const reply = await fetch(`${server}/status`);
      return reply.ok ? true : undefined;
    } catch {
      return undefined;
    }
  }, "WebKitWebDriver");

  const capabilities = new Capabilities();
  capabilities.setBrowserName("Quillframe");
  capabilities.set("webkitgtk:browserOptions", { binary: appWrapper, args: options.args ?? [] });
  const driver = await new Builder().usingServer(server).withCapabilities(capabilities).build();

  if (options.onboarding !== "show") {
    try {
      await skipOnboarding(driver);
    } catch (error) {
      await driver.quit().catch(() => undefined);
      await stopProcess(driverProcess);
      throw error;
    }
  }

  const exitStatus = (): number | undefined =>
    existsSync(statusFile) ? Number(readFileSync(statusFile, "utf8").trim()) : undefined;

  return {
    driver,
    dirs,
    env,
    pid: () => waitFor(() => (existsSync(pidFile) ? Number(readFileSync(pidFile, "utf8").trim()) : undefined), "app pid"),
    stderr: () => (existsSync(stderrFile) ? readFileSync(stderrFile, "utf8") : ""),
    exitStatus,
    waitForExit: (limitMs = 15_000) => waitFor(exitStatus, "app exit", limitMs),
    invoke: (cmd, args = {}) =>
      driver.executeAsyncScript(
        `const [cmd, args, done] = arguments;
         const bridge = window.webkit.messageHandlers.quillframe;
         bridge.postMessage({ token: window.__QUILLFRAME_BRIDGE__.token, label: "main", cmd, args })
           .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error && error.message) }));`,
        cmd,
        args,
      ),
    async send(cmd, args = {}) {
      // The command may end the process before WebDriver hears back; that is not a failure.
      await driver.executeScript(
        `const [cmd, args] = arguments;
         window.webkit.messageHandlers.quillframe
           .postMessage({ token: window.__QUILLFRAME_BRIDGE__.token, label: "main", cmd, args })
           .catch(() => undefined);`,
        cmd,
        args,
      ).catch(() => undefined);
    },
    async stop() {
      try {
        await driver.quit();
      } catch {
        // the app may already have exited
      }
      await stopProcess(driverProcess);
    },
  };
}
