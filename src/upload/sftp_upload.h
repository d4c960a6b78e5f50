#pragma once

#include "upload/remote_target.h"
#include "upload/ssh_known_hosts.h"
#include "upload/upload_control.h"
#include "util/result.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillframe {

/// The directories to make sure of, one component more each time: "/srv/img/" gives "/", "/srv",
/// "/srv/img"; "a//b" gives "a", "a/b". ".", ".." and names are kept as written.
std::vector<std::string> sftp_directory_steps(std::string_view remote_path);

/// The remote directory joined with the file name.
std::string sftp_remote_file(std::string_view remote_path, std::string_view name);

/// Stores the bytes under `name` in the target's remote directory over SFTP, after checking the
/// server's host key against `known_hosts`.
Status upload_via_sftp(const RemoteTarget& target, std::span<const std::uint8_t> bytes, std::string_view name,
                       const UploadControl& control, const KnownHostsFiles& known_hosts);

}  // namespace quillframe
