#pragma once

#include "util/result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillframe {

/// The screenshot-history folder: the user's Pictures directory joined with "Quillframe".
std::filesystem::path history_dir();

/// The history folder, created with its missing parents; the error is the system's text.
Result<std::filesystem::path> ensure_history_dir();

/// Resolves `path` (symbolic links, "..") and accepts it when it names an entry inside the current
/// history folder, or a history image an earlier history folder holds (a regular file, not a
/// link, named "screenshot-<ms>[-<n>].png" in a "Quillframe" folder), so entries keep opening
/// after the Pictures folder moves. Other files are never read or deleted on a page's say-so.
Result<std::filesystem::path> resolve_history_file(std::string_view path);

/// Writes the decoded payload as "screenshot-<epoch ms>.png" in the history folder and returns the
/// full path (invalid UTF-8 replaced). A name already taken gets "-1", "-2"… so no file is replaced.
Result<std::string> save_history_screenshot(std::string_view png_base64, std::int64_t now_ms);

/// Writes PNG bytes the core already holds as `save_history_screenshot` writes a payload.
Result<std::string> save_history_png(std::span<const std::uint8_t> png, std::int64_t now_ms);

/// The file's contents as standard Base64.
Result<std::string> load_history_screenshot(std::string_view path);

/// Deletes the file; a path that does not exist succeeds without doing anything.
Status delete_history_screenshot(std::string_view path);

/// A history image found in the history folder, as its file and PNG header describe it.
struct SavedScreenshot {
    std::string path;
    /// The moment in its name ("screenshot-<ms>…"), or its modification time when that is unusable.
    std::int64_t created_ms = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t bytes = 0;
};

/// The history images in the current history folder, newest first: regular files (not links)
/// with history names whose header is a PNG of an admissible size. Anything else is passed over
/// without being read further; a missing folder holds none. Files are opened without blocking.
Result<std::vector<SavedScreenshot>> list_history_screenshots();

/// True for the names history images get: "screenshot-<digits>.png" or "screenshot-<digits>-<digits>.png".
bool is_history_file_name(std::string_view name);

/// Valid UTF-8 text of a path, with invalid sequences replaced.
std::string path_text(const std::filesystem::path& path);

}  // namespace quillframe
