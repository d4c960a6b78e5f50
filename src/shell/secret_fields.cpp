/*
 * Limits pages to a fixed list of secret fields and words the labels and errors that go with them.
 */
#include "shell/secret_fields.h"

#include <algorithm>

namespace quillframe {

Result<std::string> checked_secret_field(const std::string& key) {
    // The match is exact, including case: "customSftp.password" passes, "customSftp" does not.
    if (std::find(kSecretFieldPaths.begin(), kSecretFieldPaths.end(), key) != kSecretFieldPaths.end()) return key;
    // The names are written out by hand, so a change to kSecretFieldPaths needs the same change
    // here.
    return fail(
        "Refused secret key: only the settings' credential fields (aiApiKey, customSftp.password, "
        "customSftp.privateKeyPassphrase, customS3.secretAccessKey) can be read or written");
}

std::string secret_entry_label(std::string_view field) {
    return "Quillframe: " + std::string(field);
}

std::string secret_service_error(std::string_view reason) {
    return "Secret Service unavailable: " + std::string(reason);
}

}  // namespace quillframe
