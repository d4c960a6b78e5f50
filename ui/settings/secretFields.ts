/** The credential fields of the settings record, addressed by their dotted paths. */

import type { AppSettings } from "./settingsModel";

export const SECRET_FIELD_PATHS = [
  "aiApiKey",
  "customSftp.password",
  "customSftp.privateKeyPassphrase",
  "customS3.secretAccessKey",
] as const;
export type SecretFieldPath = (typeof SECRET_FIELD_PATHS)[number];

export function readSecretField(settings: AppSettings, path: SecretFieldPath): string {
  switch (path) {
    case "aiApiKey":
      return settings.aiApiKey;
    case "customSftp.password":
      return settings.customSftp.password;
    case "customSftp.privateKeyPassphrase":
      return settings.customSftp.privateKeyPassphrase;
    case "customS3.secretAccessKey":
      return settings.customS3.secretAccessKey;
  }
}

/** A copy of the record with one secret field replaced. */
export function withSecretField(settings: AppSettings, path: SecretFieldPath, value: string): AppSettings {
  switch (path) {
    case "aiApiKey":
      return { ...settings, aiApiKey: value };
    case "customSftp.password":
      return { ...settings, customSftp: { ...settings.customSftp, password: value } };
    case "customSftp.privateKeyPassphrase":
      return { ...settings, customSftp: { ...settings.customSftp, privateKeyPassphrase: value } };
    case "customS3.secretAccessKey":
      return { ...settings, customS3: { ...settings.customS3, secretAccessKey: value } };
  }
}

/** A copy of the record with every secret field empty: the form that goes into storage. */
export function withoutSecrets(settings: AppSettings): AppSettings {
  return SECRET_FIELD_PATHS.reduce((record, path) => withSecretField(record, path, ""), settings);
}
