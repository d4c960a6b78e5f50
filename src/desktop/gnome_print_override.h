#pragma once

#include "util/result.h"

#include <filesystem>
#include <string_view>

namespace quillframe {

class GSettingsTool;
struct GnomePrintBackup;

/// Takes Print Screen over from GNOME Shell: records the shell's screenshot bindings in the backup
/// file, empties them, and installs the Print and capture custom bindings that run the trigger
/// script. A failed first claim leaves the desktop as it was.
Status claim_gnome_print_screen(GSettingsTool& gsettings, const std::filesystem::path& app_data_dir,
                                std::string_view binding);

/// Puts the shell bindings back from the backup (or GNOME's defaults), removes both custom
/// bindings and deletes the backup. Best effort; never fails.
void release_gnome_print_screen(GSettingsTool& gsettings, const std::filesystem::path& app_data_dir);

/// Installs the capture binding alone, leaving Print with GNOME.
Status arm_quillframe_custom_binding(GSettingsTool& gsettings, const std::filesystem::path& app_data_dir,
                                     std::string_view binding);

/// At start-up: releases a claim that an earlier run left behind (its backup file is still there).
void restore_orphaned_gnome_print_override(GSettingsTool& gsettings, const std::filesystem::path& app_data_dir);

/// Writes each shell screenshot key that can be read now: its backed-up value when that is a
/// non-empty list, else GNOME's default. Stops at the first failed write.
Status restore_shell_bindings(GSettingsTool& gsettings, const GnomePrintBackup& backup);

/// Whether GNOME Shell's key bindings schema answers (show-screenshot-ui can be read).
bool gnome_shell_bindings_readable(GSettingsTool& gsettings);

}  // namespace quillframe
