import { join } from "node:path";
import { startDesktop, type Desktop } from "./support/desktop";
import { appEnvironment, launchApp, makeUserDirs, waitFor, type AppUnderTest } from "./support/app";
import {
  lookupSettingsSecret,
  secretTool,
  startKeyring,
  storeWithSecretTool,
  type Keyring,
} from "./support/secretService";
import { startTestBus, type TestBus } from "./support/testBus";
import { waitForPageReadiness } from "./support/pageReadiness";
import { quietPeriod } from "./support/timeScale";

// A real Secret Service: gnome-keyring-daemon on a bus of the test's own, in the app's XDG
// directories, its login keyring unlocked as a desktop session unlocks it at login. The bus has
// no D-Bus activation, so "no Secret Service" means what it says.

let desktop: Desktop;
const cleanups: (() => Promise<void>)[] = [];

interface Session {
  app: AppUnderTest;
  env: NodeJS.ProcessEnv;
}

interface OwnBusSession extends Session {
  relaunch(): Promise<AppUnderTest>;
}

async function launchOnOwnBus(name: string, withKeyring: boolean): Promise<OwnBusSession> {
  const bus: TestBus = await startTestBus(join(desktop.root, `${name}-bus`));
  cleanups.push(() => bus.stop());
  const session = { ...desktop, dbusAddress: bus.address };
  const dirs = makeUserDirs(session, name);
  const env = appEnvironment(session, dirs);
  if (withKeyring) {
    const keyring: Keyring = await startKeyring(env);
    cleanups.push(() => keyring.stop());
  }
  const app = await launchApp(session, { name, dirs });
  cleanups.push(() => app.stop());
  const relaunch = async () => {
    const next = await launchApp(session, { name: `${name}-again`, dirs });
    cleanups.push(() => next.stop());
    return next;
  };
  return { app, env, relaunch };
}

/** Writes a settings record as an older version stored it, then restarts the app on it. */
async function restartOnStoredRecord(session: OwnBusSession, record: Record<string, unknown>): Promise<AppUnderTest> {
  await session.app.driver.executeScript("localStorage.setItem('quillframe.settings', arguments[0])", JSON.stringify(record));
  // Quitting through the app lets the web view write its storage out before the process ends.
  await session.app.send("quit_app");
  expect(await session.app.waitForExit()).toBe(0);
  await session.app.stop();
  return session.relaunch();
}

async function storedSettings(app: AppUnderTest): Promise<Record<string, unknown>> {
  const text = (await app.driver.executeScript("return localStorage.getItem('quillframe.settings')")) as string;
  return JSON.parse(text) as Record<string, unknown>;
}

const b64 = (text: string) => `b64:${Buffer.from(text, "utf8").toString("base64")}`;

/** Everything the page keeps in its local storage, as one text. */
async function pageStorage(app: AppUnderTest): Promise<string> {
  return (await app.driver.executeScript("return JSON.stringify(Object.entries(localStorage))")) as string;
}

beforeAll(async () => {
  desktop = await startDesktop();
});

afterEach(async () => {
  while (cleanups.length > 0) await cleanups.pop()?.();
});

afterAll(async () => {
  await desktop.stop();
});

describe("plugin:secrets with a Secret Service", () => {
  it("keeps each credential field in the keyring under the settings' attributes, never in the page's storage", async () => {
    const { app, env } = await launchOnOwnBus("stores", true);
    const secrets: Record<string, string> = {
      aiApiKey: "sk-ai-0123456789",
      "customSftp.password": "pässwörd with spaces & 'quotes'",
      "customSftp.privateKeyPassphrase": "key-phrase",
      "customS3.secretAccessKey": "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY",
    };

    for (const [key, value] of Object.entries(secrets)) {
      expect(await app.invoke("plugin:secrets|set", { key, value })).toEqual({ ok: true, value: null });
    }

    for (const [key, value] of Object.entries(secrets)) {
      expect(await lookupSettingsSecret(env, key)).toBe(value);
      expect(await app.invoke("plugin:secrets|get", { key })).toEqual({ ok: true, value });
    }
    const storage = await pageStorage(app);
    for (const value of Object.values(secrets)) expect(storage).not.toContain(value);

    const listed = await secretTool(env, ["search", "--all", "application", "quillframe.settings", "field", "customSftp.password"]);
    expect(listed.stdout).toContain("label = Quillframe: customSftp.password");
    expect(listed.stdout).toContain("schema = org.quillframe.Quillframe.Settings");
  });

  it("replaces a secret in place, and removes it for an empty value or a delete", async () => {
    const { app, env } = await launchOnOwnBus("replaces", true);
    const key = "customSftp.password";

    await app.invoke("plugin:secrets|set", { key, value: "first" });
    await app.invoke("plugin:secrets|set", { key, value: "second" });
    const listed = await secretTool(env, ["search", "--all", "application", "quillframe.settings", "field", key]);
    expect(listed.stdout.match(/^label = /gm)).toHaveLength(1);
    expect(await lookupSettingsSecret(env, key)).toBe("second");

    expect(await app.invoke("plugin:secrets|set", { key, value: "" })).toEqual({ ok: true, value: null });
    expect(await lookupSettingsSecret(env, key)).toBeNull();
    expect(await app.invoke("plugin:secrets|get", { key })).toEqual({ ok: true, value: null });

    await app.invoke("plugin:secrets|set", { key: "aiApiKey", value: "to-delete" });
    expect(await app.invoke("plugin:secrets|delete", { key: "aiApiKey" })).toEqual({ ok: true, value: null });
    expect(await lookupSettingsSecret(env, "aiApiKey")).toBeNull();
    // Deleting what is not there is not an error.
    expect(await app.invoke("plugin:secrets|delete", { key: "aiApiKey" })).toEqual({ ok: true, value: null });
  });

  it("refuses any key but the four credential fields, and malformed arguments, touching nothing", async () => {
    const { app, env } = await launchOnOwnBus("refuses", true);
    // An entry under the same application attribute but another field: a page must not reach it.
    const planted = "planted-by-another-client";
    await storeWithSecretTool(env, "planted", ["application", "quillframe.settings", "field", "customSftp.host"], planted);
    expect(await lookupSettingsSecret(env, "customSftp.host")).toBe(planted);
    const refusedKey = /^Refused secret key: only the settings' credential fields/;
    const cases: [string, Record<string, unknown>, RegExp][] = [
      ["plugin:secrets|get", { key: "customSftp.host" }, refusedKey],
      ["plugin:secrets|get", { key: "" }, refusedKey],
      ["plugin:secrets|set", { key: "customSftp.host", value: "x" }, refusedKey],
      ["plugin:secrets|delete", { key: "customSftp.host" }, refusedKey],
      ["plugin:secrets|get", {}, /^invalid args `key` for command `plugin:secrets\|get`: missing required key `key`$/],
      ["plugin:secrets|set", { key: "aiApiKey" }, /^invalid args `value` for command `plugin:secrets\|set`: missing/],
      ["plugin:secrets|set", { key: "aiApiKey", value: 42 }, /^invalid args `value` .*expected a string, found an integer$/],
      ["plugin:secrets|set", { key: "aiApiKey", value: "abc\u0000def" }, /^Refused secret: it contains a NUL character$/],
    ];

    for (const [cmd, args, error] of cases) {
      const reply = await app.invoke(cmd, args);
      expect(reply.ok, `${cmd} ${JSON.stringify(args)}`).toBe(false);
      expect(reply.error).toMatch(error);
      expect(reply.error).not.toContain(planted);
    }
    expect(await lookupSettingsSecret(env, "customSftp.host")).toBe(planted);
    expect(await lookupSettingsSecret(env, "aiApiKey")).toBeNull();
  });
});

describe("secrets in an older stored record", () => {
  const record = {
    delayMs: 2000,
    aiApiKey: b64("sk-legacy-ai-key"),
    customSftp: { host: "files.example.org", password: "plain-legacy-password" },
  };

  it("moves them into the keyring on start-up and empties their fields, keeping the rest of the record", async () => {
    const session = await launchOnOwnBus("migrates", true);
    const app = await restartOnStoredRecord(session, record);

    await waitFor(async () => ((await lookupSettingsSecret(session.env, "aiApiKey")) === "sk-legacy-ai-key" ? true : undefined), "the migrated key");
    await waitFor(async () => ((await lookupSettingsSecret(session.env, "customSftp.password")) === "plain-legacy-password" ? true : undefined), "the migrated password");
    const stored = await waitFor(async () => {
      const current = await storedSettings(app);
      return current.aiApiKey === "" ? current : undefined;
    }, "the emptied record");
    expect(stored).toMatchObject({ delayMs: 2000, aiApiKey: "", customSftp: { host: "files.example.org", password: "" } });
    expect(await pageStorage(app)).not.toContain("legacy");
  });

  it("are left where they are when no Secret Service answers: nothing is lost and nothing new is written", async () => {
    const session = await launchOnOwnBus("no-service-migration", false);
    const app = await restartOnStoredRecord(session, record);

    await waitForPageReadiness(app.driver, "ready");
    // The start-up's settings load would move the secrets by now if it were going to.
    await quietPeriod(1000);
    expect(await storedSettings(app)).toEqual(record);
    expect(app.stderr()).not.toContain("legacy");
  });
});

describe("plugin:secrets without a Secret Service", () => {
  it("fails every call with a recognisable error that holds no secret, and the page keeps working", async () => {
    const { app } = await launchOnOwnBus("no-service", false);
    const secret = "never-in-an-error-9f3a";

    const replies = [
      await app.invoke("plugin:secrets|set", { key: "customS3.secretAccessKey", value: secret }),
      await app.invoke("plugin:secrets|get", { key: "customS3.secretAccessKey" }),
      await app.invoke("plugin:secrets|delete", { key: "customS3.secretAccessKey" }),
    ];

    for (const reply of replies) {
      expect(reply.ok).toBe(false);
      expect(reply.error).toMatch(/^Secret Service unavailable: /);
      expect(reply.error).not.toContain(secret);
    }
    expect(app.stderr()).not.toContain(secret);
    expect(await app.invoke("plugin:window|is_visible", { label: "main" })).toEqual({ ok: true, value: true });
    expect(await app.driver.getTitle()).toBe("Quillframe");
  });
});
