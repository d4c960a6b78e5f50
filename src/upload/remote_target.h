#pragma once

#include "util/json.h"
#include "util/result.h"

#include <cstdint>
#include <string>

namespace quillframe {

enum class RemoteProtocol { Sftp, Ftp, Ftps };
enum class SshAuthMethod { Password, PrivateKey, Agent };

/// The user's SFTP/FTP/FTPS server exactly as the settings record holds it.
struct CustomSftpUploadConfig {
    bool enabled = false;
    std::string label;
    std::string protocol;
    std::string host;
    std::uint16_t port = 0;
    std::string username;
    std::string auth_method;
    std::string password;
    std::string private_key_path;
    std::string private_key_passphrase;
    std::string remote_path;
    std::string public_base_url;
};

/// A validated target with every member trimmed as the transfer uses it (the password is kept
/// exactly as stored).
struct RemoteTarget {
    RemoteProtocol protocol = RemoteProtocol::Sftp;
    SshAuthMethod auth = SshAuthMethod::Password;
    std::string host;
    std::uint16_t port = 0;
    std::string username;
    std::string password;
    std::string private_key_path;
    std::string private_key_passphrase;
    std::string remote_path;
    std::string public_base_url;
};

/// Reads the command's `config` record. A missing `protocol` or `authMethod` is "sftp" and
/// "password"; a missing port is the protocol's usual one (22, or 21 for FTP and FTPS).
Result<CustomSftpUploadConfig> parse_remote_config(const Json& record);

/// The checks in their fixed order; the first failure is the error.
Result<RemoteTarget> validate_config(const CustomSftpUploadConfig& config);

}  // namespace quillframe
