#pragma once

#include "util/result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillframe {

/// Whether a symbolic link at the path itself is followed or refused.
enum class LinkPolicy { Follow, Refuse };

/// The largest small record (settings, backups, desktop entries) read whole into memory.
inline constexpr std::size_t kSmallRecordLimit = 1U << 20U;

/// Reads a file this program keeps on disk without ever blocking on it: the open does not wait
/// (a FIFO or device in its place cannot hang the caller), and anything that is not a regular
/// file, or is larger than `max_bytes`, is refused with a sentence naming the path. A missing
/// or unreadable file gives the system's text.
Result<std::vector<std::uint8_t>> read_stored_file(const std::filesystem::path& path, std::size_t max_bytes,
                                                   LinkPolicy links = LinkPolicy::Follow);

/// A small record's text, or nothing when it is missing, not a regular file or cannot be read.
/// A file that is there but unusable is reported on standard error.
std::optional<std::string> read_stored_record(const std::filesystem::path& path);

}  // namespace quillframe
