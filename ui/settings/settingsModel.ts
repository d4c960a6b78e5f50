/**
 * The settings record of the UI layer, its vocabularies, constants and defaults.
 *
 * Field order matters: the stored JSON lists the keys in the order they are declared here.
 */

export const AI_PROVIDERS = [
  "chatgpt",
  "claude",
  "gemini",
  "grok",
  "openrouter",
  "ollama",
  "opencodeZen",
  "opencodeGo",
] as const;
export type AiProvider = (typeof AI_PROVIDERS)[number];

export const REMOTE_PROTOCOLS = ["sftp", "ftp", "ftps"] as const;
export type RemoteUploadProtocol = (typeof REMOTE_PROTOCOLS)[number];

export const REMOTE_AUTH_METHODS = ["password", "privateKey", "sshAgent"] as const;
export type RemoteUploadAuthMethod = (typeof REMOTE_AUTH_METHODS)[number];

export const S3_AUTH_METHODS = ["accessKey", "none"] as const;
export type S3AuthMethod = (typeof S3_AUTH_METHODS)[number];

export const REDACTION_MODES = ["blur", "blackout", "noise"] as const;
export type RedactionMode = (typeof REDACTION_MODES)[number];

/** "capture" for pixels that came from a screen capture, "upload" for any other image opened in the editor. */
export type CaptureImageSource = "capture" | "upload";

export const MAX_DELAY_MS = 60000;
export const DEFAULT_CAPTURE_HOTKEY = "CommandOrControl+Shift+4";
export const PRINT_SCREEN_HOTKEY = "PrintScreen";
export const SUPER_SHIFT_S_HOTKEY = "Super+Shift+S";
export const CONTROL_SHIFT_S_HOTKEY = "Control+Shift+S";
export const MAX_CAPTURE_HOTKEY_LENGTH = 64;
export const DEFAULT_OLLAMA_URL = "http://localhost:11434";
export const DEFAULT_EXPORT_FILENAME_PATTERN = "quillframe-{timestamp}.png";
export const SETTINGS_STORAGE_KEY = "quillframe.settings";
/** Marks a secret of an older stored record as Base64 of its UTF-8 bytes (an encoding, not a cipher). */
export const SECRET_STORAGE_PREFIX = "b64:";

export interface CustomSftpUploadSettings {
  enabled: boolean;
  label: string;
  protocol: RemoteUploadProtocol;
  host: string;
  port: number;
  username: string;
  authMethod: RemoteUploadAuthMethod;
  /** Secret field. */
  password: string;
  privateKeyPath: string;
  /** Secret field. */
  privateKeyPassphrase: string;
  remotePath: string;
  publicBaseUrl: string;
}

export interface CustomS3UploadSettings {
  enabled: boolean;
  label: string;
  bucket: string;
  region: string;
  authMethod: S3AuthMethod;
  accessKeyId: string;
  /** Secret field. */
  secretAccessKey: string;
  keyPrefix: string;
  publicBaseUrl: string;
  endpoint: string;
}

export interface AppSettings {
  autoOcrAfterCapture: boolean;
  copyCaptureToClipboard: boolean;
  delayMs: number;
  overwritePrintScreen: boolean;
  overrideSystemScreenshotUi: boolean;
  showAppAfterCapture: boolean;
  captureHotkey: string;
  uiLanguage: string;
  enableAi: boolean;
  autoHideEmail: boolean;
  autoHidePhone: boolean;
  autoHideCreditCard: boolean;
  autoHideSecrets: boolean;
  autoHidePersonalId: boolean;
  autoHideName: boolean;
  autoHideAddress: boolean;
  customAiRules: string;
  aiProvider: AiProvider;
  /** Secret field. */
  aiApiKey: string;
  aiApiUrl: string;
  aiModel: string;
  exportFilenamePattern: string;
  /** The Imgur client ID used when the live one cannot be read from Imgur's site. */
  imgurClientId: string;
  uploadEnabled: boolean;
  ephemeralClipboard: boolean;
  localOnlyMode: boolean;
  autoOcrRedactionMode: RedactionMode;
  customSftp: CustomSftpUploadSettings;
  customS3: CustomS3UploadSettings;
}

/** A change to the record: any top-level fields, and single fields of the two upload targets. */
export type SettingsPatch = Partial<Omit<AppSettings, "customSftp" | "customS3">> & {
  customSftp?: Partial<CustomSftpUploadSettings>;
  customS3?: Partial<CustomS3UploadSettings>;
};

/** Imgur's desktop-site client ID, used when the live one cannot be read. */
export const DEFAULT_IMGUR_CLIENT_ID = "4b1e9fa02c68d3e";

export const DEFAULT_CUSTOM_SFTP: Readonly<CustomSftpUploadSettings> = Object.freeze({
  enabled: false,
  label: "My SFTP",
  protocol: "sftp",
  host: "",
  port: 22,
  username: "",
  authMethod: "password",
  password: "",
  privateKeyPath: "",
  privateKeyPassphrase: "",
  remotePath: "",
  publicBaseUrl: "",
});

export const DEFAULT_CUSTOM_S3: Readonly<CustomS3UploadSettings> = Object.freeze({
  enabled: false,
  label: "Amazon S3",
  bucket: "",
  region: "eu-central-1",
  authMethod: "accessKey",
  accessKeyId: "",
  secretAccessKey: "",
  keyPrefix: "screenshots/",
  publicBaseUrl: "",
  endpoint: "",
});

type DefaultAppSettings = Readonly<Omit<AppSettings, "customSftp" | "customS3">> & {
  readonly customSftp: Readonly<CustomSftpUploadSettings>;
  readonly customS3: Readonly<CustomS3UploadSettings>;
};

export const DEFAULT_APP_SETTINGS: DefaultAppSettings = Object.freeze({
  autoOcrAfterCapture: false,
  copyCaptureToClipboard: true,
  delayMs: 3000,
  overwritePrintScreen: true,
  overrideSystemScreenshotUi: true,
  showAppAfterCapture: true,
  captureHotkey: DEFAULT_CAPTURE_HOTKEY,
  uiLanguage: "system",
  enableAi: false,
  autoHideEmail: true,
  autoHidePhone: true,
  autoHideCreditCard: true,
  autoHideSecrets: true,
  autoHidePersonalId: true,
  autoHideName: true,
  autoHideAddress: true,
  customAiRules: "",
  aiProvider: "chatgpt",
  aiApiKey: "",
  aiApiUrl: "",
  aiModel: "",
  exportFilenamePattern: DEFAULT_EXPORT_FILENAME_PATTERN,
  imgurClientId: DEFAULT_IMGUR_CLIENT_ID,
  uploadEnabled: true,
  ephemeralClipboard: false,
  localOnlyMode: false,
  autoOcrRedactionMode: "blur",
  customSftp: DEFAULT_CUSTOM_SFTP,
  customS3: DEFAULT_CUSTOM_S3,
});

/** A fresh, fully owned copy of the defaults; the nested records are copied too. */
export function cloneDefaults(): AppSettings {
  return {
    ...DEFAULT_APP_SETTINGS,
    customSftp: { ...DEFAULT_CUSTOM_SFTP },
    customS3: { ...DEFAULT_CUSTOM_S3 },
  };
}
