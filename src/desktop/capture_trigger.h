#pragma once

#include "util/result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace quillframe {

/// Refuses a runtime directory that is empty or holds a NUL byte or any of " ' ; | & $ ` and line
/// breaks: it is written into the trigger script; fails with "invalid XDG_RUNTIME_DIR".
Status validate_runtime_dir(std::string_view dir);

/// XDG_RUNTIME_DIR, else "/run/user/<uid>"; validated.
Result<std::filesystem::path> runtime_dir();

/// The runtime directory joined with the application identifier.
std::filesystem::path trigger_marker_dir(const std::filesystem::path& runtime);

/// "trigger-capture" in the marker directory.
std::filesystem::path trigger_marker_file(const std::filesystem::path& runtime);

/// The script a key binding runs: it creates the marker directory and an empty marker file.
std::string trigger_script_text(const std::filesystem::path& runtime);

/// "trigger-capture.sh" in the app data directory.
std::filesystem::path trigger_script_path(const std::filesystem::path& app_data_dir);

/// Writes the trigger script (mode 0755) into the app data directory; returns its path.
Result<std::filesystem::path> ensure_trigger_script(const std::filesystem::path& app_data_dir);

}  // namespace quillframe
