#pragma once

#include "util/result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace quillframe {

class CommandTable;

/// The login-start entry: $XDG_CONFIG_HOME/autostart/<app id>.desktop (else ~/.config/autostart).
std::filesystem::path autostart_entry_path();

/// One argument of a desktop entry's Exec key, quoted and escaped as the Desktop Entry
/// Specification asks: inside double quotes `"`, `` ` ``, `$` and `\` get a backslash, `%`
/// becomes `%%`, and the string-value escapes (`\\`, `\n`, `\t`, `\r`) are applied on top.
std::string desktop_exec_argument(std::string_view argument);

/// The text of the entry that starts `executable` at login.
std::string autostart_entry_text(const std::filesystem::path& executable);

/// The absolute path of the running program (from /proc/self/exe).
Result<std::filesystem::path> running_executable();

/// Whether the entry exists and the desktop would honour it (not Hidden, not switched off).
bool autostart_enabled();
Status enable_autostart(const std::filesystem::path& executable);
Status disable_autostart();

/// plugin:autostart|is_enabled → boolean, plugin:autostart|enable → null, plugin:autostart|disable → null.
void register_autostart_services(CommandTable& table);

}  // namespace quillframe
