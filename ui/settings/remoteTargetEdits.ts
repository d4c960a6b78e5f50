/** Edits of the custom SFTP/FTP/FTPS target that change more than the one field typed into. */

import { defaultPortForProtocol } from "./derivedRules";
import type { CustomSftpUploadSettings, RemoteUploadProtocol } from "./settingsModel";

/**
 * The whole target after a protocol change: the new protocol's well-known port, and password
 * authentication unless the new protocol is SFTP (FTP and FTPS know no other).
 */
export function withProtocol(target: CustomSftpUploadSettings, protocol: RemoteUploadProtocol): CustomSftpUploadSettings {
  return {
    ...target,
    protocol,
    port: defaultPortForProtocol(protocol),
    authMethod: protocol === "sftp" ? target.authMethod : "password",
  };
}

/**
 * The port to store for what the port field holds: the protocol's default when the field is
 * empty, not a number, or 0; otherwise the number as typed, which validation then judges.
 */
export function portFromField(entry: string, protocol: RemoteUploadProtocol): number {
  const trimmed = entry.trim();
  const value = trimmed === "" ? Number.NaN : Number(trimmed);
  if (!Number.isFinite(value) || value === 0) return defaultPortForProtocol(protocol);
  return value;
}

/** Which credential fields the connection section shows for the target. */
export function remoteCredentialFields(target: Pick<CustomSftpUploadSettings, "protocol" | "authMethod">): {
  password: boolean;
  privateKey: boolean;
} {
  const sftp = target.protocol === "sftp";
  return {
    password: !sftp || target.authMethod === "password",
    privateKey: sftp && target.authMethod === "privateKey",
  };
}
