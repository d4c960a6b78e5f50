#pragma once

#include "util/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillframe {

/// A name given by the caller, trimmed; refused with
/// "errors.filename_must_not_contain_path_separators" when it holds "/", "\" or "..".
Result<std::string> sanitize_remote_filename(std::string_view name);

/// The remote file name: a given non-blank name checked by sanitize_remote_filename, otherwise
/// "quillframe-<epoch milliseconds>.png".
Result<std::string> resolve_filename(const std::optional<std::string>& name, std::int64_t now_millis);

/// The public base without its trailing "/", one "/", then the name as it stands.
std::string build_public_url(std::string_view public_base_url, std::string_view name);

/// The current time in milliseconds since the Unix epoch.
std::int64_t epoch_millis_now();

}  // namespace quillframe
