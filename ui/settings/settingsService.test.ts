import { createSecretVault } from "./secretVault";
import type { SecretStore } from "./secretStore";
import { cloneDefaults, DEFAULT_APP_SETTINGS, type AppSettings } from "./settingsModel";
import { createSettingsService, settingsService, takeSecretStoreNotice } from "./settingsService";
import type { SettingsStorage } from "./settingsStorage";

const KEY = "quillframe.settings";
const SECRETS = {
  aiApiKey: "sk-ai-5ecret",
  sftpPassword: "sftp-pa55word",
  passphrase: "key-pa55phrase",
  s3Secret: "s3-5ecret-key",
};
const SECRET_TEXTS = Object.values(SECRETS);

function fakeStorage(initial?: string) {
  const values = new Map<string, string>(initial === undefined ? [] : [[KEY, initial]]);
  const writes: string[] = [];
  let failure: unknown = null;
  const storage: SettingsStorage = {
    getItem: (key) => values.get(key) ?? null,
    setItem: (key, value) => {
      if (failure !== null) throw failure;
      writes.push(value);
      values.set(key, value);
    },
  };
  return {
    storage,
    writes,
    text: () => values.get(KEY),
    stored: () => JSON.parse(values.get(KEY) ?? "null") as Record<string, unknown>,
    failWith: (error: unknown) => {
      failure = error;
    },
  };
}

function fakeSecretStore(initial: Record<string, string> = {}) {
  const entries = new Map(Object.entries(initial));
  const calls: string[] = [];
  let refusing = false;
  const refuse = <T>(): Promise<T> => Promise.reject(new Error("org.freedesktop.Secret.Error.IsLocked"));
  const store: SecretStore = {
    get: async (key) => {
      calls.push(`get ${key}`);
      return refusing ? refuse() : (entries.get(key) ?? null);
    },
    set: async (key, value) => {
      calls.push(`set ${key}`);
      if (refusing) return refuse();
      entries.set(key, value);
    },
    delete: async (key) => {
      calls.push(`delete ${key}`);
      if (refusing) return refuse();
      entries.delete(key);
    },
  };
  return {
    store,
    entries,
    calls,
    refuse: () => {
      refusing = true;
    },
  };
}

function serviceOver(storage: SettingsStorage, store: SecretStore | null) {
  // Each test gets its own page memory, as a freshly opened page would.
  return createSettingsService({ storage, vault: createSecretVault(() => store, new Map()) });
}

function withAllSecrets(settings: AppSettings): AppSettings {
  return {
    ...settings,
    aiApiKey: SECRETS.aiApiKey,
    customSftp: { ...settings.customSftp, password: SECRETS.sftpPassword, privateKeyPassphrase: SECRETS.passphrase },
    customS3: { ...settings.customS3, secretAccessKey: SECRETS.s3Secret },
  };
}

function expectNoSecretIn(text: string | undefined): void {
  for (const secret of SECRET_TEXTS) expect(text ?? "").not.toContain(secret);
  expect(text ?? "").not.toContain(Buffer.from(SECRETS.s3Secret).toString("base64"));
}

let consoleSpies: ReturnType<typeof vi.spyOn>[] = [];
beforeEach(() => {
  consoleSpies = (["log", "info", "warn", "error", "debug"] as const).map((level) =>
    vi.spyOn(console, level).mockImplementation(() => undefined),
  );
});
afterEach(() => {
  // Nothing about settings, let alone a secret, goes to the console.
  for (const spy of consoleSpies) expect(spy).not.toHaveBeenCalled();
  vi.restoreAllMocks();
});

describe("settings service: loading", () => {
  it("gives fresh defaults and reports no stored record when storage is empty", async () => {
    const { storage, writes } = fakeStorage();
    const service = serviceOver(storage, fakeSecretStore().store);
    const loaded = await service.load();
    expect(loaded).toEqual(DEFAULT_APP_SETTINGS);
    expect(service.hasStoredSettings()).toBe(false);
    loaded.customSftp.host = "changed";
    expect(service.defaults().customSftp.host).toBe("");
    expect(writes).toEqual([]);
  });

  it("fills keys added later with defaults and the secret fields from the secret store", async () => {
    const { storage } = fakeStorage(JSON.stringify({ delayMs: 5000, aiApiKey: "", customSftp: { host: "h", password: "" } }));
    const secrets = fakeSecretStore({ aiApiKey: SECRETS.aiApiKey, "customSftp.password": SECRETS.sftpPassword });
    const service = serviceOver(storage, secrets.store);
    const loaded = await service.load();
    expect(service.hasStoredSettings()).toBe(true);
    expect(loaded.delayMs).toBe(5000);
    expect(loaded.ephemeralClipboard).toBe(false);
    expect(loaded.aiApiKey).toBe(SECRETS.aiApiKey);
    expect(loaded.customSftp).toMatchObject({ host: "h", password: SECRETS.sftpPassword, privateKeyPassphrase: "" });
    expect(loaded.customS3.secretAccessKey).toBe("");
  });

  it.each([
    ["broken JSON", "{delayMs: 5"],
    ["a wrongly typed field", JSON.stringify({ delayMs: "3000", aiModel: "kept?" })],
    ["a value that is not an object", JSON.stringify([1, 2])],
  ])("discards %s silently and leaves the stored text alone", async (_case, text) => {
    const { storage, text: storedText } = fakeStorage(text);
    const secrets = fakeSecretStore({ aiApiKey: SECRETS.aiApiKey });
    const loaded = await serviceOver(storage, secrets.store).load();
    expect(loaded).toEqual(DEFAULT_APP_SETTINGS);
    expect(storedText()).toBe(text);
  });

  it("survives a storage that throws on every access", async () => {
    const throwing: SettingsStorage = {
      getItem: () => {
        throw new Error("SecurityError");
      },
      setItem: () => {
        throw new Error("SecurityError");
      },
    };
    const service = serviceOver(throwing, null);
    await expect(service.load()).resolves.toEqual(DEFAULT_APP_SETTINGS);
    expect(service.hasStoredSettings()).toBe(false);
    expect(await service.update(cloneDefaults(), {})).toEqual({ ok: false, error: { key: "SecurityError" } });
  });

  it("moves plain and Base64 secrets of an older record into the secret store and empties them in storage", async () => {
    const older = {
      uploadEnabled: false,
      aiApiKey: SECRETS.aiApiKey,
      customSftp: { host: "h", password: SECRETS.sftpPassword, privateKeyPassphrase: "" },
      customS3: { bucket: "b", secretAccessKey: `b64:${Buffer.from(SECRETS.s3Secret, "utf-8").toString("base64")}` },
    };
    const { storage, stored, text } = fakeStorage(JSON.stringify(older));
    const secrets = fakeSecretStore();
    const loaded = await serviceOver(storage, secrets.store).load();

    expect(loaded.aiApiKey).toBe(SECRETS.aiApiKey);
    expect(loaded.customSftp.password).toBe(SECRETS.sftpPassword);
    expect(loaded.customS3.secretAccessKey).toBe(SECRETS.s3Secret);
    expect(Object.fromEntries(secrets.entries)).toEqual({
      aiApiKey: SECRETS.aiApiKey,
      "customSftp.password": SECRETS.sftpPassword,
      "customS3.secretAccessKey": SECRETS.s3Secret,
    });
    expectNoSecretIn(text());
    expect(stored()).toEqual({
      uploadEnabled: false,
      aiApiKey: "",
      customSftp: { host: "h", password: "", privateKeyPassphrase: "" },
      customS3: { bucket: "b", secretAccessKey: "" },
    });
  });
});

describe("settings service: updating", () => {
  it("stores the record without secrets, in record order, and the secrets in the secret store", async () => {
    const { storage, text, stored } = fakeStorage();
    const secrets = fakeSecretStore();
    const service = serviceOver(storage, secrets.store);
    const current = cloneDefaults();
    const result = await service.update(current, withAllSecrets(current));

    expect(result).toEqual({ ok: true, data: withAllSecrets(cloneDefaults()) });
    expectNoSecretIn(text());
    expect(stored()).toEqual(cloneDefaults());
    expect(Object.keys(stored())).toEqual(Object.keys(DEFAULT_APP_SETTINGS));
    expect(Object.fromEntries(secrets.entries)).toEqual({
      aiApiKey: SECRETS.aiApiKey,
      "customSftp.password": SECRETS.sftpPassword,
      "customSftp.privateKeyPassphrase": SECRETS.passphrase,
      "customS3.secretAccessKey": SECRETS.s3Secret,
    });
    expect(service.takeSecretStoreNotice()).toBeNull();
    await expect(service.load()).resolves.toEqual(withAllSecrets(cloneDefaults()));
  });

  it("touches only the secrets that changed and removes emptied ones", async () => {
    const { storage } = fakeStorage();
    const secrets = fakeSecretStore({ aiApiKey: SECRETS.aiApiKey, "customS3.secretAccessKey": SECRETS.s3Secret });
    const current = withAllSecrets(cloneDefaults());
    const result = await serviceOver(storage, secrets.store).update(current, {
      aiApiKey: "",
      customSftp: { password: "new-password" },
    });
    expect(result.ok).toBe(true);
    expect(secrets.calls).toEqual(["delete aiApiKey", "set customSftp.password"]);
  });

  it("changes one nested field and keeps the rest of the current target", async () => {
    const { storage } = fakeStorage();
    const current = cloneDefaults();
    current.customSftp = { ...current.customSftp, host: "old.example", username: "me", port: 2222 };
    const result = await serviceOver(storage, fakeSecretStore().store).update(current, { customSftp: { host: "new.example" } });
    expect(result.ok && result.data.customSftp).toMatchObject({ host: "new.example", username: "me", port: 2222 });
  });

  it("treats an explicit undefined in a patch as no change", async () => {
    const current = { ...cloneDefaults(), aiModel: "llama3" };
    const result = await serviceOver(fakeStorage().storage, null).update(current, { aiModel: undefined });
    expect(result.ok && result.data.aiModel).toBe("llama3");
  });

  it("refuses an invalid change as a whole: nothing stored, no secret written", async () => {
    const { storage, writes } = fakeStorage();
    const secrets = fakeSecretStore();
    const result = await serviceOver(storage, secrets.store).update(cloneDefaults(), {
      aiApiKey: SECRETS.aiApiKey,
      delayMs: 60001,
    });
    expect(result).toEqual({ ok: false, error: { key: "Delay cannot exceed 60 seconds" } });
    expect(writes).toEqual([]);
    expect(secrets.calls).toEqual([]);
  });

  it.each([
    ["its message", new Error("The quota has been exceeded."), "The quota has been exceeded."],
    ["no message", new Error(""), "Failed to persist settings"],
    ["something that is not an error", 42, "Failed to persist settings"],
  ])("reports a storage refusal with %s and writes no secret", async (_case, thrown, message) => {
    const fake = fakeStorage();
    fake.failWith(thrown);
    const secrets = fakeSecretStore();
    const result = await serviceOver(fake.storage, secrets.store).update(cloneDefaults(), withAllSecrets(cloneDefaults()));
    expect(result).toEqual({ ok: false, error: { key: message } });
    expect(secrets.calls).toEqual([]);
  });

  it("writes a first record for an empty patch, as onboarding does", async () => {
    const { storage, stored } = fakeStorage();
    const service = serviceOver(storage, null);
    await service.update(service.defaults(), {});
    expect(service.hasStoredSettings()).toBe(true);
    expect(stored()).toEqual(cloneDefaults());
  });
});

describe("settings service without a working secret store", () => {
  it("outside the shell keeps secrets in page memory, never in storage, and says so once", async () => {
    const { storage, text } = fakeStorage();
    const service = serviceOver(storage, null);
    expect(service.takeSecretStoreNotice()).toBeNull();

    const result = await service.update(cloneDefaults(), withAllSecrets(cloneDefaults()));
    expect(result.ok).toBe(true);
    expectNoSecretIn(text());
    await expect(service.load()).resolves.toEqual(withAllSecrets(cloneDefaults()));
    expect(service.takeSecretStoreNotice()).toEqual({ key: "status.secretStoreUnavailable" });
    expect(service.takeSecretStoreNotice()).toBeNull();
  });

  it("falls back to page memory when the store refuses, and stops asking it", async () => {
    const { storage, text } = fakeStorage();
    const secrets = fakeSecretStore();
    secrets.refuse();
    const service = serviceOver(storage, secrets.store);

    const result = await service.update(cloneDefaults(), { aiApiKey: SECRETS.aiApiKey });
    expect(result.ok && result.data.aiApiKey).toBe(SECRETS.aiApiKey);
    expectNoSecretIn(text());
    expect((await service.load()).aiApiKey).toBe(SECRETS.aiApiKey);
    expect(secrets.calls).toEqual(["set aiApiKey"]);
    expect(service.takeSecretStoreNotice()).toEqual({ key: "status.secretStoreUnavailable" });
    expect(service.takeSecretStoreNotice()).toBeNull();
  });

  it("uses an older record's secret for the page but leaves the stored text as it was", async () => {
    const original = JSON.stringify({ aiApiKey: SECRETS.aiApiKey });
    const { storage, text, writes } = fakeStorage(original);
    const service = serviceOver(storage, null);
    expect((await service.load()).aiApiKey).toBe(SECRETS.aiApiKey);
    expect(writes).toEqual([]);
    expect(text()).toBe(original);
    expect(service.takeSecretStoreNotice()).toEqual({ key: "status.secretStoreUnavailable" });
  });

  it("reads empty secrets when the store refuses to read, and says so", async () => {
    const { storage } = fakeStorage(JSON.stringify({ delayMs: 1000 }));
    const secrets = fakeSecretStore({ aiApiKey: SECRETS.aiApiKey });
    secrets.refuse();
    const service = serviceOver(storage, secrets.store);
    const loaded = await service.load();
    expect(loaded).toEqual({ ...cloneDefaults(), delayMs: 1000 });
    expect(service.takeSecretStoreNotice()).toEqual({ key: "status.secretStoreUnavailable" });
  });
});

describe("loadWithoutSecrets", () => {
  it("reads the stored record without asking the secret store and without any secret", () => {
    const { storage } = fakeStorage(JSON.stringify({ uiLanguage: "en", aiApiKey: SECRETS.aiApiKey }));
    const secrets = fakeSecretStore();
    const loaded = serviceOver(storage, secrets.store).loadWithoutSecrets();
    expect(loaded).toEqual({ ...cloneDefaults(), uiLanguage: "en" });
    expect(secrets.calls).toEqual([]);
  });
});

describe("the page's settings service in a plain browser", () => {
  it("keeps settings in page memory and secrets out of any storage", async () => {
    expect(settingsService.hasStoredSettings()).toBe(false);
    const result = await settingsService.update(settingsService.defaults(), { aiApiKey: SECRETS.aiApiKey, delayMs: 2000 });
    expect(result.ok).toBe(true);
    expect(settingsService.hasStoredSettings()).toBe(true);
    expect(settingsService.loadWithoutSecrets()).toEqual({ ...cloneDefaults(), delayMs: 2000 });
    await expect(settingsService.load()).resolves.toEqual({ ...cloneDefaults(), delayMs: 2000, aiApiKey: SECRETS.aiApiKey });
    expect(takeSecretStoreNotice()).toEqual({ key: "status.secretStoreUnavailable" });
  });
});
