#pragma once

#include "util/result.h"

#include <filesystem>
#include <optional>

namespace quillframe {

inline constexpr const char* kProductName = "Quillframe";
inline constexpr const char* kAppIdentifier = "org.quillframe.Quillframe";
inline constexpr const char* kAppDescription = "Quillframe - screenshot capture and editing";
inline constexpr const char* kAppVersion = "0.1.0";

/// The per-user application data directory ($XDG_DATA_HOME/<app id>, else ~/.local/share/<app id>).
Result<std::filesystem::path> app_data_dir();

/// The app data directory from the environment alone, for the steps that run before the shell is
/// up or after it has gone: $XDG_DATA_HOME/<app id> when set and not empty, else
/// $HOME/.local/share/<app id>; nullopt without HOME.
std::optional<std::filesystem::path> quillframe_app_data_dir();

/// The per-user cache directory for the web view's caches.
std::filesystem::path app_cache_dir();

}  // namespace quillframe
