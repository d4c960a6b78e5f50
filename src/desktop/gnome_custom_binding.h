#pragma once

#include "util/result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace quillframe {

class GSettingsTool;

inline constexpr const char* kShellKeybindingsSchema = "org.gnome.shell.keybindings";
inline constexpr const char* kMediaKeysSchema = "org.gnome.settings-daemon.plugins.media-keys";
inline constexpr const char* kCustomKeybindingsKey = "custom-keybindings";
inline constexpr const char* kCustomBindingSchema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
inline constexpr const char* kPrintBindingPath =
    "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/quillframe-print/";
inline constexpr const char* kCaptureBindingPath =
    "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/quillframe-capture/";
inline constexpr const char* kPrintBindingName = "Quillframe Print";
inline constexpr const char* kCaptureBindingName = "Quillframe Capture";
inline constexpr const char* kPrintBinding = "Print";

/// `text` as a GVariant string literal, the form gsettings parses ('a b', "it's", escapes where needed).
Result<std::string> gvariant_string_literal(std::string_view text);

/// The command line GNOME's settings daemon runs for a binding: the script path quoted for its
/// shell-style argument parser, so spaces and quotes in the path survive.
std::string custom_binding_command(const std::filesystem::path& script);

/// The custom-keybindings list text, "@as []" when it cannot be read.
std::string read_custom_keybindings(GSettingsTool& gsettings);

/// Adds `path` to `list` (when missing) and writes it, then sets name, command and binding at the
/// path, in this order. Returns the list text written.
Result<std::string> install_custom_binding(GSettingsTool& gsettings, const std::filesystem::path& script,
                                           std::string_view list, std::string_view path, std::string_view name,
                                           std::string_view binding);

/// Drops `path` from the list (a failed write is returned), then blanks binding, command and name
/// at the path, ignoring failures.
Status clear_custom_binding_entry(GSettingsTool& gsettings, std::string_view path);

/// The binding stored at `path` must equal `expected` once trimmed and unquoted.
Status verify_custom_binding(GSettingsTool& gsettings, std::string_view path, std::string_view expected);

}  // namespace quillframe
