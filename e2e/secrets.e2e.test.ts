import { join } from "node:path";
import { startDesktop, type Desktop } from "./support/desktop";
import { appEnvironment, launchApp, makeUserDirs, type AppUnderTest } from "./support/app";
import {
  lookupSettingsSecret,
  secretTool,
  startKeyring,
  startPrivateBus,
  storeWithSecretTool,
  type Keyring,
  type PrivateBus,
} from "./support/secretService";

// A real Secret Service: gnome-keyring-daemon on a bus of the test's own, in the app's XDG
// directories, its login keyring unlocked as a desktop session unlocks it at login. The bus has
// no D-Bus activation, so "no Secret Service" means what it says.

let desktop: Desktop;
const cleanups: (() => Promise<void>)[] = [];

interface Session {
  app: AppUnderTest;
  env: NodeJS.ProcessEnv;
}

async function launchOnOwnBus(name: string, withKeyring: boolean): Promise<Session> {
  const bus: PrivateBus = await startPrivateBus(join(desktop.root, `${name}-bus`));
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
  return { app, env };
}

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
