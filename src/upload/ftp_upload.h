#pragma once

#include "upload/curl_transfer.h"
#include "upload/remote_target.h"
#include "upload/upload_control.h"
#include "util/result.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillframe {

/// How the remote directory is entered: not at all (the login directory), or the path as
/// written first and, when that fails, one absolute step at a time with each missing step made.
struct FtpDirectoryPlan {
    bool stay_in_login_directory = false;
    std::string direct;
    std::vector<std::string> walk;  // "/a", "/a/b", …
};
FtpDirectoryPlan ftp_directory_plan(std::string_view remote_path);

/// Stores the bytes under `name` in the target's remote directory over FTP, or FTPS with
/// explicit TLS (AUTH TLS, PBSZ, PROT P) when the target says so. Passive mode (PASV), TYPE I.
Status upload_via_ftp(const RemoteTarget& target, std::span<const std::uint8_t> bytes, std::string_view name,
                      const UploadControl& control);
/// The same with the bytes read from `body` as they are sent (again from the start for each try).
Status upload_via_ftp(const RemoteTarget& target, BodySource& body, std::string_view name,
                      const UploadControl& control);

}  // namespace quillframe
