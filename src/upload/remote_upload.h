#pragma once

#include "upload/remote_target.h"
#include "upload/ssh_known_hosts.h"
#include "upload/upload_control.h"
#include "util/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillframe {

/// Validates the target, decodes the payload, resolves the file name, stores the file over the
/// target's protocol and returns its public URL.
Result<std::string> upload_png_via_sftp(const CustomSftpUploadConfig& config, std::string_view png_base64,
                                        const std::optional<std::string>& filename, const UploadControl& control,
                                        const KnownHostsFiles& known_hosts, std::int64_t now_millis);

}  // namespace quillframe
