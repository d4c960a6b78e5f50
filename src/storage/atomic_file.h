#pragma once

#include "util/result.h"

#include <cstdint>
#include <filesystem>
#include <span>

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

}  // namespace quillframe
