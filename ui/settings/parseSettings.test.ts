import { parseSettings } from "./parseSettings";
import { cloneDefaults, DEFAULT_APP_SETTINGS, DEFAULT_OLLAMA_URL, type AppSettings } from "./settingsModel";

type Row = readonly [field: string, bad: unknown, message: string];

const bool = (field: string): Row => [field, "yes", `${field} must be a boolean`];
const str = (field: string): Row => [field, 7, `${field} must be a string`];

/** One row per validation message, in the order the checks run. */
const FAILURES_IN_ORDER: readonly Row[] = [
  ...["autoOcrAfterCapture", "copyCaptureToClipboard", "overwritePrintScreen", "overrideSystemScreenshotUi", "showAppAfterCapture"].map(bool),
  ["captureHotkey", 4, "captureHotkey must be a string"],
  ["uiLanguage", "de", "errors.settings.invalidUiLanguage"],
  ["delayMs", -1, "errors.delay_must_be_a_non_negative_number"],
  ...["enableAi", "autoHideEmail", "autoHidePhone", "autoHideCreditCard", "autoHideSecrets", "autoHidePersonalId"].map(bool),
  ...["autoHideName", "autoHideAddress", "uploadEnabled", "ephemeralClipboard", "localOnlyMode"].map(bool),
  ...["customAiRules", "aiApiKey", "aiApiUrl", "aiModel", "exportFilenamePattern", "imgurClientId"].map(str),
  ["autoOcrRedactionMode", "pixelate", "autoOcrRedactionMode must be one of blur, blackout, noise"],
  [
    "aiProvider",
    "mistral",
    "Invalid aiProvider: must be one of chatgpt, claude, gemini, grok, openrouter, ollama, opencodeZen, opencodeGo",
  ],
  ["customSftp.enabled", "no", "customSftp.enabled must be a boolean"],
  ...["label", "host", "username", "password", "remotePath", "publicBaseUrl", "privateKeyPath", "privateKeyPassphrase"].map(
    (field): Row => [`customSftp.${field}`, 1, `customSftp.${field} must be a string`],
  ),
  ["customSftp.port", 0, "customSftp.port must be an integer between 1 and 65535"],
  ["customSftp.protocol", "scp", "customSftp.protocol must be one of sftp, ftp, ftps"],
  ["customSftp.authMethod", "key", "customSftp.authMethod must be one of password, privateKey, sshAgent"],
  ["customS3.enabled", 0, "customS3.enabled must be a boolean"],
  ["customS3.authMethod", "iam", "customS3.authMethod must be accessKey or none"],
  ...["label", "bucket", "region", "accessKeyId", "secretAccessKey", "keyPrefix", "publicBaseUrl", "endpoint"].map(
    (field): Row => [`customS3.${field}`, false, `customS3.${field} must be a string`],
  ),
];

/** Further rejected values, each alone in an otherwise empty record. */
const MORE_FAILURES: readonly Row[] = [
  ["captureHotkey", "A".repeat(65), "captureHotkey is too long"],
  ["captureHotkey", "Ctrl++S", "Choose a valid keyboard shortcut."],
  ["captureHotkey", "Ctrl+Shift+é", "Choose a valid keyboard shortcut."],
  ["captureHotkey", "Ctrl+Shift+4+", "Choose a valid keyboard shortcut."],
  ["uiLanguage", 1, "errors.settings.invalidUiLanguage"],
  ["uiLanguage", "EN", "errors.settings.invalidUiLanguage"],
  ["uiLanguage", "", "errors.settings.invalidUiLanguage"],
  ["delayMs", "3000", "errors.delay_must_be_a_non_negative_number"],
  ["delayMs", Infinity, "errors.delay_must_be_a_non_negative_number"],
  ["delayMs", Number.NaN, "errors.delay_must_be_a_non_negative_number"],
  ["delayMs", 60001, "Delay cannot exceed 60 seconds"],
  ["aiProvider", 3, "Invalid aiProvider: must be one of chatgpt, claude, gemini, grok, openrouter, ollama, opencodeZen, opencodeGo"],
  ["customSftp", [], "customSftp must be an object"],
  ["customSftp", null, "customSftp must be an object"],
  ["customSftp.port", 65536, "customSftp.port must be an integer between 1 and 65535"],
  ["customSftp.port", 22.5, "customSftp.port must be an integer between 1 and 65535"],
  ["customSftp.port", "22", "customSftp.port must be an integer between 1 and 65535"],
  ["customS3", "bucket", "customS3 must be an object"],
];

function withField(record: Record<string, unknown>, path: string, value: unknown): Record<string, unknown> {
  const [outer, inner] = path.split(".") as [string, string | undefined];
  if (inner === undefined) return { ...record, [outer]: value };
  const nested = (record[outer] ?? {}) as Record<string, unknown>;
  return { ...record, [outer]: { ...nested, [inner]: value } };
}

function failureOf(input: unknown): string {
  const result = parseSettings(input);
  return result.ok ? "(accepted)" : result.error.key;
}

function parsed(input: unknown): AppSettings {
  const result = parseSettings(input);
  if (!result.ok) throw new Error(`rejected: ${result.error.key}`);
  return result.data;
}

describe("parseSettings failures", () => {
  it.each([...FAILURES_IN_ORDER, ...MORE_FAILURES])("%s = %j fails with %j", (field, bad, message) => {
    expect(failureOf(withField({}, field, bad))).toBe(message);
  });

  it("reports the first failure in check order when a record has many", () => {
    let record = FAILURES_IN_ORDER.reduce<Record<string, unknown>>((acc, [field, bad]) => withField(acc, field, bad), {});
    for (const [field, , message] of FAILURES_IN_ORDER) {
      expect(failureOf(record)).toBe(message);
      record = withField(record, field, undefined);
    }
    expect(failureOf(record)).toBe("(accepted)");
  });

  it.each([[[]], ["settings"], [5], [true]])("rejects %j as a whole record", (input) => {
    expect(failureOf(input)).toBe("Settings must be an object");
  });
});

describe("parseSettings results", () => {
  it("gives the defaults for nothing", () => {
    expect(parsed(null)).toEqual(DEFAULT_APP_SETTINGS);
    expect(parsed(undefined)).toEqual(DEFAULT_APP_SETTINGS);
  });

  it("keeps stored keys, defaults missing ones and drops unknown ones", () => {
    const result = parsed({ delayMs: 5000, aiModel: "llama3", retiredKey: 1, customS3: { bucket: "shots" } });
    expect(result).toEqual({
      ...cloneDefaults(),
      delayMs: 5000,
      aiModel: "llama3",
      customS3: { ...cloneDefaults().customS3, bucket: "shots", authMethod: "none" },
    });
  });

  it("lists the keys in the order of the record, whatever the input order", () => {
    const reversed = Object.fromEntries(Object.entries(cloneDefaults()).reverse());
    const result = parsed(reversed);
    expect(Object.keys(result)).toEqual(Object.keys(DEFAULT_APP_SETTINGS));
    expect(Object.keys(result.customSftp)).toEqual(Object.keys(DEFAULT_APP_SETTINGS.customSftp));
  });

  it.each([["system"], ["en"]])("accepts the interface language %j", (uiLanguage) => {
    expect(parsed({ uiLanguage }).uiLanguage).toBe(uiLanguage);
  });

  it.each([
    [1234.5, 1235],
    [0.4, 0],
    [0, 0],
    [60000, 60000],
  ])("stores delayMs %d as %d", (input, stored) => {
    expect(parsed({ delayMs: input }).delayMs).toBe(stored);
  });

  it.each([
    ["   ", "CommandOrControl+Shift+4"],
    [" Alt+F12 ", "Alt+F12"],
    ["ctrl+shift+x", "ctrl+shift+x"],
    ["Hyper+K", "Hyper+K"],
  ])("stores captureHotkey %j as %j", (input, stored) => {
    expect(parsed({ captureHotkey: input }).captureHotkey).toBe(stored);
  });

  it.each([
    ["no authMethod and no password", { host: "h" }, "sshAgent"],
    ["no authMethod and a blank password", { password: "  " }, "sshAgent"],
    ["no authMethod and a password", { password: "pw" }, "password"],
    ["FTP without authMethod or password", { protocol: "ftp" }, "password"],
    ["FTPS with a private key", { protocol: "ftps", authMethod: "privateKey" }, "password"],
    ["SFTP with a private key", { authMethod: "privateKey" }, "privateKey"],
  ])("SFTP target with %s ends with %s", (_case, customSftp, authMethod) => {
    expect(parsed({ customSftp }).customSftp.authMethod).toBe(authMethod);
  });

  it.each([
    ["no authMethod and no credentials", { accessKeyId: " ", secretAccessKey: "" }, "none"],
    ["no authMethod and an access key id", { accessKeyId: "AKIA1" }, "accessKey"],
    ["an explicit accessKey without credentials", { authMethod: "accessKey" }, "accessKey"],
  ])("S3 target with %s ends with %s", (_case, customS3, authMethod) => {
    expect(parsed({ customS3 }).customS3.authMethod).toBe(authMethod);
  });

  it("builds a nested target from its defaults, not from anything else", () => {
    expect(parsed({ customSftp: { authMethod: "password", host: "example.org" } }).customSftp).toEqual({
      ...cloneDefaults().customSftp,
      host: "example.org",
    });
  });

  describe("local-only mode", () => {
    const cloudRecord = { aiProvider: "claude", uploadEnabled: true, localOnlyMode: true };

    it.each([
      ["no address", "", DEFAULT_OLLAMA_URL],
      ["a remote address", "https://api.example.com/v1", DEFAULT_OLLAMA_URL],
      ["a loopback address with trailing slashes", " http://127.0.0.1:8080/ollama// ", "http://127.0.0.1:8080/ollama"],
    ])("with %s stores ollama, uploads off and %s", (_case, aiApiUrl, storedUrl) => {
      const result = parsed({ ...cloudRecord, aiApiUrl });
      expect(result).toMatchObject({ aiProvider: "ollama", uploadEnabled: false, aiApiUrl: storedUrl });
    });

    it("leaves provider, uploads and address alone while off", () => {
      const result = parsed({ ...cloudRecord, localOnlyMode: false, aiApiUrl: "https://api.example.com" });
      expect(result).toMatchObject({ aiProvider: "claude", uploadEnabled: true, aiApiUrl: "https://api.example.com" });
    });
  });
});
