/**
 * The single validation routine every settings record passes through, whether it was read
 * from storage or produced by an edit. Checks run in a fixed order and the first failure is
 * the answer; a message beginning with "errors." is a catalogue key, the others are shown as
 * they stand.
 */

import { fail, ok, type Result } from "../services/result";
import { copyChecked, firstFailure, has, isBoolean, isOneOf, isPlainObject, isString, type Fields } from "./fieldChecks";
import { normalizeCaptureHotkey } from "./hotkeys";
import { applyLocalOnlyRule } from "./localOnly";
import { AI_PROVIDERS, cloneDefaults, MAX_DELAY_MS, REDACTION_MODES, type AppSettings } from "./settingsModel";
import { isUiLanguagePreference } from "../i18n/languages";
import { parseCustomS3, parseCustomSftp } from "./uploadTargets";

const LEADING_BOOLEANS = [
  "autoOcrAfterCapture",
  "copyCaptureToClipboard",
  "overwritePrintScreen",
  "overrideSystemScreenshotUi",
  "showAppAfterCapture",
] as const;

const TRAILING_BOOLEANS = [
  "enableAi",
  "autoHideEmail",
  "autoHidePhone",
  "autoHideCreditCard",
  "autoHideSecrets",
  "autoHidePersonalId",
  "autoHideName",
  "autoHideAddress",
  "uploadEnabled",
  "ephemeralClipboard",
  "localOnlyMode",
] as const;

const STRINGS = ["customAiRules", "aiApiKey", "aiApiUrl", "aiModel", "exportFilenamePattern", "imgurClientId"] as const;

const mustBeBoolean = (key: string) => `${key} must be a boolean`;
const mustBeString = (key: string) => `${key} must be a string`;

function checkCaptureHotkey(input: Fields, result: AppSettings): string | null {
  if (!has(input, "captureHotkey")) return null;
  const value = input.captureHotkey;
  if (!isString(value)) return "captureHotkey must be a string";
  const normalized = normalizeCaptureHotkey(value);
  if (!normalized.ok) return normalized.error.key;
  result.captureHotkey = normalized.data;
  return null;
}

function checkUiLanguage(input: Fields, result: AppSettings): string | null {
  if (!has(input, "uiLanguage")) return null;
  const value = input.uiLanguage;
  if (!isUiLanguagePreference(value)) return "errors.settings.invalidUiLanguage";
  result.uiLanguage = value;
  return null;
}

function checkDelay(input: Fields, result: AppSettings): string | null {
  if (!has(input, "delayMs")) return null;
  const value = input.delayMs;
  if (typeof value !== "number" || !Number.isFinite(value) || value < 0) {
    return "errors.delay_must_be_a_non_negative_number";
  }
  if (value > MAX_DELAY_MS) return "Delay cannot exceed 60 seconds";
  result.delayMs = Math.round(value);
  return null;
}

function checkUploadTargets(input: Fields, result: AppSettings): string | null {
  if (has(input, "customSftp")) {
    const sftp = parseCustomSftp(input.customSftp);
    if (!sftp.ok) return sftp.error.key;
    result.customSftp = sftp.data;
  }
  if (has(input, "customS3")) {
    const s3 = parseCustomS3(input.customS3);
    if (!s3.ok) return s3.error.key;
    result.customS3 = s3.data;
  }
  return null;
}

/** A complete, normalised settings record from any value, or the first validation failure. */
export function parseSettings(value: unknown): Result<AppSettings> {
  if (value === null || value === undefined) return ok(cloneDefaults());
  if (!isPlainObject(value)) return fail("Settings must be an object");
  const result = cloneDefaults();
  const failure = firstFailure([
    () => copyChecked(value, result, LEADING_BOOLEANS, isBoolean, mustBeBoolean),
    () => checkCaptureHotkey(value, result),
    () => checkUiLanguage(value, result),
    () => checkDelay(value, result),
    () => copyChecked(value, result, TRAILING_BOOLEANS, isBoolean, mustBeBoolean),
    () => copyChecked(value, result, STRINGS, isString, mustBeString),
    () =>
      copyChecked(
        value,
        result,
        ["autoOcrRedactionMode"],
        isOneOf(REDACTION_MODES),
        () => `autoOcrRedactionMode must be one of ${REDACTION_MODES.join(", ")}`,
      ),
    () =>
      copyChecked(
        value,
        result,
        ["aiProvider"],
        isOneOf(AI_PROVIDERS),
        () => `Invalid aiProvider: must be one of ${AI_PROVIDERS.join(", ")}`,
      ),
    () => checkUploadTargets(value, result),
  ]);
  if (failure !== null) return fail(failure);
  return ok(applyLocalOnlyRule(result));
}
