/*
 * Turns the settings record for an SFTP, FTP or FTPS server into a target ready for transfer, in
 * two steps. parse_remote_config checks JSON types and fills in the port but accepts blank or
 * unknown texts. validate_config then checks their content, maps the protocol and login method to
 * enums and trims the values. Both stop at the first error, so the order of the checks decides
 * which message the user sees.
 */
#include "upload/remote_target.h"

#include "upload/config_fields.h"

#include <array>
#include <utility>

namespace quillframe {

namespace {

// A missing or null port takes the fallback; 65536, -1, 22.5 and the text "22" are errors.
Result<std::uint16_t> port_field(const Json& record, std::uint16_t fallback) {
    auto it = record.find("port");
    if (it == record.end() || it->is_null()) return fallback;
    if (it->is_number_unsigned() && it->get<std::uint64_t>() <= 65535) {
        return static_cast<std::uint16_t>(it->get<std::uint64_t>());
    }
    // The JSON library stores signed and unsigned integers as different kinds, and
    // is_number_integer is true for both. This branch takes a signed value that is not negative,
    // such as one set from an int in code.
    if (it->is_number_integer() && !it->is_number_unsigned() && it->get<std::int64_t>() >= 0 &&
        it->get<std::int64_t>() <= 65535) {
        return static_cast<std::uint16_t>(it->get<std::int64_t>());
    }
    return fail("invalid config member `port`: expected a whole number from 0 to 65535");
}

// Reads the protocol from the record and normalises it as validate_config does, so " FTPS " gives
// 21. An unknown protocol gets 22 here and is refused later by validate_config.
Result<std::uint16_t> default_port_for(const Json& record) {
    auto protocol = text_field(record, "protocol");
    if (!protocol.ok()) return Error{protocol.error()};
    const std::string name = trimmed_lower(protocol.value());
    return static_cast<std::uint16_t>(name == "ftp" || name == "ftps" ? 21 : 22);
}

bool blank(std::string_view text) {
    return trimmed(text).empty();
}

}  // namespace

Result<CustomSftpUploadConfig> parse_remote_config(const Json& record) {
    if (!record.is_object()) return fail("invalid config: expected an object");
    CustomSftpUploadConfig config;
    // Pairs each JSON key with the member it belongs to. The pointers lead into the local
    // `config`, so it has to be declared first.
    const std::array<std::pair<const char*, std::string*>, 10> texts{{
        {"label", &config.label},
        {"protocol", &config.protocol},
        {"host", &config.host},
        {"username", &config.username},
        {"authMethod", &config.auth_method},
        {"password", &config.password},
        {"privateKeyPath", &config.private_key_path},
        {"privateKeyPassphrase", &config.private_key_passphrase},
        {"remotePath", &config.remote_path},
        {"publicBaseUrl", &config.public_base_url},
    }};
    auto read = read_text_fields(record, texts);
    if (!read.ok()) return Error{read.error()};
    auto enabled = flag_field(record, "enabled");
    if (!enabled.ok()) return Error{enabled.error()};
    config.enabled = enabled.value();
    // The protocol decides the default port, so it is worked out before the port is read.
    auto fallback = default_port_for(record);
    if (!fallback.ok()) return Error{fallback.error()};
    auto port = port_field(record, fallback.value());
    if (!port.ok()) return Error{port.error()};
    config.port = port.value();
    return config;
}

Result<RemoteTarget> validate_config(const CustomSftpUploadConfig& config) {
    // Comes before the other checks, so a disabled provider reports just that, even if its fields
    // are blank.
    if (!config.enabled) return fail("errors.custom_remote_upload_provider_is_disabled");
    const std::array<std::pair<const std::string*, const char*>, 5> required{{
        {&config.label, "errors.upload.custom_upload_label_is_required"},
        {&config.host, "errors.upload.custom_upload_host_is_required"},
        {&config.username, "errors.upload.custom_upload_username_is_required"},
        {&config.remote_path, "errors.upload.custom_upload_remote_path_is_required"},
        {&config.public_base_url, "errors.upload.custom_upload_public_base_url_is_required"},
    }};
    for (const auto& [value, key] : required) {
        if (blank(*value)) return fail(key);
    }

    RemoteTarget target;
    // Only an empty protocol means "sftp"; one made of spaces trims to nothing, matches no branch
    // and is refused. The login method below follows the same rule.
    const std::string protocol = config.protocol.empty() ? "sftp" : trimmed_lower(config.protocol);
    if (protocol == "sftp") {
        target.protocol = RemoteProtocol::Sftp;
    } else if (protocol == "ftp") {
        target.protocol = RemoteProtocol::Ftp;
    } else if (protocol == "ftps") {
        target.protocol = RemoteProtocol::Ftps;
    } else {
        return fail("errors.upload.protocol_must_be_sftp_ftp_or_ftps");
    }

    const std::string method = config.auth_method.empty() ? "password" : trimmed_lower(config.auth_method);
    if (target.protocol == RemoteProtocol::Sftp) {
        if (method == "password") {
            if (blank(config.password)) return fail("errors.upload.password_is_required_for_password_authentication");
            target.auth = SshAuthMethod::Password;
        } else if (method == "privatekey") {
            if (blank(config.private_key_path)) {
                return fail("errors.upload.private_key_path_is_required_for_privatekey_auth");
            }
            // The passphrase is not checked, so a key without one is accepted.
            target.auth = SshAuthMethod::PrivateKey;
        } else if (method == "sshagent") {
            // An agent holds the keys itself, so neither a password nor a key path is required.
            target.auth = SshAuthMethod::Agent;
        } else {
            return fail("errors.upload.authmethod_must_be_password_privatekey_or_sshage");
        }
    } else {
        // FTP has no key or agent login, so a method left over from an SFTP setup is refused
        // rather than ignored.
        if (method != "password") return fail("errors.upload.ftp_ftps_only_supports_password_authentication");
        if (blank(config.password)) return fail("errors.upload.password_is_required_for_ftp_ftps");
        target.auth = SshAuthMethod::Password;
    }

    target.host = trimmed(config.host);
    target.port = config.port;
    target.username = trimmed(config.username);
    // Spaces at either end may belong to the password, so it is copied untrimmed, although one of
    // only spaces was refused above.
    target.password = config.password;
    target.private_key_path = trimmed(config.private_key_path);
    target.private_key_passphrase = trimmed(config.private_key_passphrase);
    target.remote_path = trimmed(config.remote_path);
    target.public_base_url = trimmed(config.public_base_url);
    return target;
}

}  // namespace quillframe
