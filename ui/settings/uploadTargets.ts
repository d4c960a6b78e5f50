/** Validation and normalisation of the two custom upload targets (SFTP/FTP/FTPS and S3). */

import { fail, ok, type Result } from "../services/result";
import { copyChecked, firstFailure, has, isBoolean, isOneOf, isPlainObject, isString } from "./fieldChecks";
import {
  DEFAULT_CUSTOM_S3,
  DEFAULT_CUSTOM_SFTP,
  REMOTE_AUTH_METHODS,
  REMOTE_PROTOCOLS,
  S3_AUTH_METHODS,
  type CustomS3UploadSettings,
  type CustomSftpUploadSettings,
} from "./settingsModel";

const SFTP_STRINGS = [
  "label",
  "host",
  "username",
  "password",
  "remotePath",
  "publicBaseUrl",
  "privateKeyPath",
  "privateKeyPassphrase",
] as const;

const S3_STRINGS = [
  "label",
  "bucket",
  "region",
  "accessKeyId",
  "secretAccessKey",
  "keyPrefix",
  "publicBaseUrl",
  "endpoint",
] as const;

const isPort = (value: unknown): boolean =>
  typeof value === "number" && Number.isInteger(value) && value >= 1 && value <= 65535;

const mustBeBoolean = (prefix: string) => (key: string) => `${prefix}.${key} must be a boolean`;
const mustBeString = (prefix: string) => (key: string) => `${prefix}.${key} must be a string`;

/** The custom SFTP/FTP/FTPS target, starting from its defaults, never from the current record. */
export function parseCustomSftp(value: unknown): Result<CustomSftpUploadSettings> {
  if (!isPlainObject(value)) return fail("customSftp must be an object");
  const result: CustomSftpUploadSettings = { ...DEFAULT_CUSTOM_SFTP };
  const failure = firstFailure([
    () => copyChecked(value, result, ["enabled"], isBoolean, mustBeBoolean("customSftp")),
    () => copyChecked(value, result, SFTP_STRINGS, isString, mustBeString("customSftp")),
    () => copyChecked(value, result, ["port"], isPort, () => "customSftp.port must be an integer between 1 and 65535"),
    () =>
      copyChecked(
        value,
        result,
        ["protocol"],
        isOneOf(REMOTE_PROTOCOLS),
        () => `customSftp.protocol must be one of ${REMOTE_PROTOCOLS.join(", ")}`,
      ),
    () =>
      copyChecked(
        value,
        result,
        ["authMethod"],
        isOneOf(REMOTE_AUTH_METHODS),
        () => `customSftp.authMethod must be one of ${REMOTE_AUTH_METHODS.join(", ")}`,
      ),
  ]);
  if (failure !== null) return fail(failure);
  // Records written before `authMethod` existed and without a password used the SSH agent.
  if (!has(value, "authMethod") && result.password.trim() === "") result.authMethod = "sshAgent";
  // FTP and FTPS only know password authentication.
  if (result.protocol !== "sftp") result.authMethod = "password";
  return ok(result);
}

/** The custom S3 target, starting from its defaults, never from the current record. */
export function parseCustomS3(value: unknown): Result<CustomS3UploadSettings> {
  if (!isPlainObject(value)) return fail("customS3 must be an object");
  const result: CustomS3UploadSettings = { ...DEFAULT_CUSTOM_S3 };
  const failure = firstFailure([
    () => copyChecked(value, result, ["enabled"], isBoolean, mustBeBoolean("customS3")),
    () =>
      copyChecked(value, result, ["authMethod"], isOneOf(S3_AUTH_METHODS), () => "customS3.authMethod must be accessKey or none"),
    () => copyChecked(value, result, S3_STRINGS, isString, mustBeString("customS3")),
  ]);
  if (failure !== null) return fail(failure);
  // Records written before `authMethod` existed and without credentials uploaded anonymously.
  const noCredentials = result.accessKeyId.trim() === "" && result.secretAccessKey.trim() === "";
  if (!has(value, "authMethod") && noCredentials) result.authMethod = "none";
  return ok(result);
}
