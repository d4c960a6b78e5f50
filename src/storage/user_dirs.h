#pragma once

#include "util/result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillframe {

/// The user's home: $HOME when set and non-empty, else the password database's entry.
std::filesystem::path home_dir();

/// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::filesystem::path user_config_dir();

/// Reads one directory (`key`, such as "XDG_PICTURES_DIR") from the text of a user-dirs.dirs
/// file, as xdg-user-dirs writes it: `KEY="$HOME/Name"` or `KEY="/absolute/path"`, one per line,
/// `#` comments, backslash escapes inside the quotes. The last valid line for the key wins;
/// unquoted, relative or otherwise malformed values are ignored. Nullopt when none is valid.
std::optional<std::filesystem::path> parse_user_dir(std::string_view config_text, std::string_view key,
                                                    const std::filesystem::path& home);

/// The user's Pictures directory from ~/.config/user-dirs.dirs (localised names included),
/// or ~/Pictures when that file has no usable entry. The directory need not exist.
std::filesystem::path pictures_dir();

}  // namespace quillframe
