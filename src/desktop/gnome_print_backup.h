#pragma once

#include "util/result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillframe {

/// One GNOME Shell key binding as it was before the takeover: the raw trimmed gsettings text.
struct ShellBindingBackup {
    std::string key;
    std::string value;
};

/// What a claim changed, written before anything changes and deleted once it is undone.
struct GnomePrintBackup {
    std::vector<ShellBindingBackup> shell_bindings;
    /// The raw custom-keybindings list, "@as []" when it could not be read.
    std::string custom_keybindings = "@as []";
    bool installed_custom = true;
};

/// "gnome-print-backup.json" in the app data directory.
std::filesystem::path gnome_print_backup_path(const std::filesystem::path& app_data_dir);

/// The backup text: two-space indented JSON with shellBindings, customKeybindings, installedCustom.
std::string gnome_print_backup_json(const GnomePrintBackup& backup);

/// The backup; nullopt when the file is missing, unreadable or not a backup.
std::optional<GnomePrintBackup> read_gnome_print_backup(const std::filesystem::path& app_data_dir);

/// Writes the whole file or nothing, creating the app data directory first.
Status write_gnome_print_backup(const std::filesystem::path& app_data_dir, const GnomePrintBackup& backup);

void delete_gnome_print_backup(const std::filesystem::path& app_data_dir);

}  // namespace quillframe
