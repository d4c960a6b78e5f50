#pragma once

#include "util/result.h"

#include <array>
#include <string>
#include <string_view>

namespace quillframe {

/// The settings fields whose values live in the desktop secret store, by dotted path.
/// Pages may reach these entries and no others.
inline constexpr std::array<std::string_view, 4> kSecretFieldPaths{
    "aiApiKey",
    "customSftp.password",
    "customSftp.privateKeyPassphrase",
    "customS3.secretAccessKey",
};

/// The `application` attribute of every entry: the storage key of the settings record.
inline constexpr const char* kSecretApplication = "quillframe.settings";

/// The schema the entries are filed under.
inline constexpr const char* kSecretSchemaName = "org.quillframe.Quillframe.Settings";

/// The path itself when it names a secret field; otherwise the refusal a page gets.
Result<std::string> checked_secret_field(const std::string& key);

/// The label the secret store shows for a field's entry: "Quillframe: customSftp.password".
std::string secret_entry_label(std::string_view field);

/// The error text of a failed secret-store call. It names the failure only, never a value.
std::string secret_service_error(std::string_view reason);

}  // namespace quillframe
