#pragma once

#include "util/result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

namespace quillframe {

/// Writes `bytes` to `path` so that the file is either complete or untouched: the bytes go to a
/// temporary file in the same directory, are flushed to disk, and the temporary file is renamed
/// over `path`. On failure the temporary file is removed and the error is the system's text.
/// A `path` that is a symbolic link is written through (its target is replaced). A replaced file
/// keeps its mode, and its owner and group where this process may set them; a file with several
/// hard links is rewritten in place instead, so that all its names keep sharing the new contents.
Status write_file_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

/// Like `write_file_atomically`, but never replaces an existing file: the result is false
/// (and nothing is written) when `path` already exists.
Result<bool> write_new_file_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

/// The name of the file an atomic write of `name_of_temporary` was producing: "." + name + "."
/// + the six letters or digits of the temporary's unique ending; empty for any other name.
std::string_view atomic_write_target_name(std::string_view name_of_temporary);

/// Removes from `dir` the temporary files that atomic writes interrupted by a crash or a kill
/// left behind: regular files whose name is a temporary's (see `atomic_write_target_name`) for a
/// target name `is_ours` accepts. Nothing else is touched. Returns how many were removed.
int remove_leftover_temporaries(const std::filesystem::path& dir, const std::function<bool(std::string_view)>& is_ours);

}  // namespace quillframe
