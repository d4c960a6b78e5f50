/*
 * Moves the Print key from GNOME Shell to custom key bindings that run the trigger script, and
 * moves it back. A first claim goes in a fixed order: backup file, script, emptied shell keys,
 * installed bindings, read-back check, and only then the two global flags. The backup file also
 * marks a claim: while it can be read, a further claim keeps its values, and while it merely
 * exists, release and the start-up step treat the desktop as claimed. The capture binding can also
 * be armed alone, which writes no backup, so the start-up step looks for it in the
 * custom-keybindings list.
 */
#include "desktop/gnome_print_override.h"

#include "app_flags.h"
#include "commands/platform.h"
#include "desktop/capture_trigger.h"
#include "desktop/gnome_accel.h"
#include "desktop/gnome_custom_binding.h"
#include "desktop/gnome_print_backup.h"
#include "desktop/gsettings_array.h"
#include "desktop/gsettings_tool.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>

namespace quillframe {

namespace {

constexpr const char* kShowScreenshotUi = "show-screenshot-ui";

struct ShellKey {
    const char* key;
    const char* default_value;
};

// The shell keys a claim empties, each with the value a restore writes when the backup has no
// usable one. Recording, clearing and restoring all walk this table, so a key added here takes
// part in all three.
constexpr std::array<ShellKey, 3> kShellKeys{{
    {"show-screenshot-ui", "['Print']"},
    {"screenshot", "['<Shift>Print']"},
    {"screenshot-window", "['<Alt>Print']"},
}};

void log_line(const std::string& text) {
    std::fprintf(stderr, "quillframe: %s\n", text.c_str());
}

// Meant for log lines: a failed read yields its error text in place of the value.
std::string current_show_screenshot_ui(GSettingsTool& gsettings) {
    auto value = gsettings.get(kShellKeybindingsSchema, kShowScreenshotUi);
    return value.ok() ? value.value() : value.error();
}

std::optional<std::string> backed_up_value(const GnomePrintBackup& backup, const char* key) {
    for (const auto& binding : backup.shell_bindings) {
        if (binding.key == key) return binding.value;
    }
    return std::nullopt;
}

// A key that cannot be read is left out rather than stored as empty. A later restore finds no
// entry for it and, if the key can be read by then, writes the default from the table.
GnomePrintBackup record_current_bindings(GSettingsTool& gsettings) {
    GnomePrintBackup backup;
    for (const auto& shell_key : kShellKeys) {
        auto value = gsettings.get(kShellKeybindingsSchema, shell_key.key);
        if (value.ok()) backup.shell_bindings.push_back({shell_key.key, value.value()});
    }
    backup.custom_keybindings = read_custom_keybindings(gsettings);
    backup.installed_custom = true;
    return backup;
}

/// Empties each shell screenshot key that can be read; the first failed write is returned.
Status clear_known_shell_screenshot_bindings(GSettingsTool& gsettings) {
    for (const auto& shell_key : kShellKeys) {
        // A key the installed schema lacks fails this read; skipping it keeps one absent key from
        // failing the whole claim.
        if (!gsettings.get(kShellKeybindingsSchema, shell_key.key).ok()) continue;
        auto cleared = gsettings.set(kShellKeybindingsSchema, shell_key.key, kEmptyGSettingsArray);
        if (!cleared.ok()) return cleared;
    }
    return Unit{};
}

Status write_default_shell_bindings(GSettingsTool& gsettings) {
    // An empty backup has no entry for any key, so the restore falls through to the default for
    // each key it can read.
    return restore_shell_bindings(gsettings, GnomePrintBackup{});
}

Status verify_print_claimed(GSettingsTool& gsettings) {
    auto shown = gsettings.get(kShellKeybindingsSchema, kShowScreenshotUi);
    // Reads the key back instead of relying on the write's status. "@as []" parses to no items and
    // passes, while "['Print']" parses to one item and fails the claim with that text in the
    // message.
    if (shown.ok() && !parse_gsettings_string_array(shown.value()).empty()) {
        return fail("GNOME still owns show-screenshot-ui after claim: " + shown.value());
    }
    return Unit{};
}

Status verify_claim(GSettingsTool& gsettings, std::string_view binding) {
    auto print = verify_print_claimed(gsettings);
    if (!print.ok()) return print;
    auto print_binding = verify_custom_binding(gsettings, kPrintBindingPath, kPrintBinding);
    if (!print_binding.ok()) return print_binding;
    return verify_custom_binding(gsettings, kCaptureBindingPath, binding);
}

void remove_both_bindings(GSettingsTool& gsettings) {
    (void)clear_custom_binding_entry(gsettings, kPrintBindingPath);
    (void)clear_custom_binding_entry(gsettings, kCaptureBindingPath);
}

/// Undoes a first claim that failed after the shell bindings were emptied. Both bindings go, since
/// an install that failed half-way has already added its path to the list.
void roll_back_first_claim(GSettingsTool& gsettings, const std::filesystem::path& app_data_dir,
                           const GnomePrintBackup& backup) {
    (void)restore_shell_bindings(gsettings, backup);
    remove_both_bindings(gsettings);
    delete_gnome_print_backup(app_data_dir);
}

/// First claim: the script, then the emptied shell bindings; either failure undoes the backup.
Status prepare_first_claim(GSettingsTool& gsettings, const std::filesystem::path& app_data_dir,
                           const GnomePrintBackup& backup) {
    // The script comes before the shell keys are touched, so a failure here has only the backup
    // file to remove.
    auto script = ensure_trigger_script(app_data_dir);
    if (!script.ok()) {
        delete_gnome_print_backup(app_data_dir);
        return fail(script.error());
    }
    auto cleared = clear_known_shell_screenshot_bindings(gsettings);
    // Clearing stops at its first failed write, so some keys may already be empty and have to be
    // written back.
    if (!cleared.ok()) {
        (void)restore_shell_bindings(gsettings, backup);
        delete_gnome_print_backup(app_data_dir);
        return cleared;
    }
    return Unit{};
}

// Unlike in a first claim, a failure here leaves the backup file alone, since it still holds the
// values from before the takeover that a release needs. The keys are emptied again in case they
// were given values in the meantime.
Status prepare_later_claim(GSettingsTool& gsettings, const std::filesystem::path& app_data_dir) {
    auto cleared = clear_known_shell_screenshot_bindings(gsettings);
    if (!cleared.ok()) return cleared;
    auto script = ensure_trigger_script(app_data_dir);
    if (!script.ok()) return fail(script.error());
    return Unit{};
}

}  // namespace

bool gnome_shell_bindings_readable(GSettingsTool& gsettings) {
    return gsettings.get(kShellKeybindingsSchema, kShowScreenshotUi).ok();
}

Status restore_shell_bindings(GSettingsTool& gsettings, const GnomePrintBackup& backup) {
    for (const auto& shell_key : kShellKeys) {
        if (!gsettings.get(kShellKeybindingsSchema, shell_key.key).ok()) continue;
        auto saved = backed_up_value(backup, shell_key.key);
        // A saved "['<Super>p']" goes back unchanged. A saved "@as []" parses to no items and
        // counts as unusable, so the screenshot key, for example, gets "['<Shift>Print']".
        const bool usable = saved.has_value() && !parse_gsettings_string_array(*saved).empty();
        auto written = gsettings.set(kShellKeybindingsSchema, shell_key.key, usable ? *saved : shell_key.default_value);
        if (!written.ok()) return written;
    }
    return Unit{};
}

Status claim_gnome_print_screen(GSettingsTool& gsettings, const std::filesystem::path& app_data_dir,
                                std::string_view requested_binding) {
    // This check and the accelerator check come before the first write, so either failure returns
    // with the desktop and the backup untouched.
    if (!gnome_shell_bindings_readable(gsettings)) return fail("GNOME shell keybindings schema unavailable");
    auto checked = validate_gnome_accel(binding_or_default(requested_binding));
    if (!checked.ok()) return fail(checked.error());
    const std::string& binding = checked.value();

    std::optional<GnomePrintBackup> existing = read_gnome_print_backup(app_data_dir);
    // A readable backup means an earlier claim was not undone. Recording again would replace the
    // user's values with the emptied ones, so the existing backup is kept.
    const bool first_claim = !existing.has_value();
    GnomePrintBackup backup;
    if (first_claim) {
        backup = record_current_bindings(gsettings);
        // Has to be on disk before any key changes: if the process dies after this point, the next
        // start finds the file and restores from it.
        auto written = write_gnome_print_backup(app_data_dir, backup);
        if (!written.ok()) return written;
        auto prepared = prepare_first_claim(gsettings, app_data_dir, backup);
        if (!prepared.ok()) return prepared;
    } else {
        backup = *existing;
        auto prepared = prepare_later_claim(gsettings, app_data_dir);
        if (!prepared.ok()) return prepared;
    }

    const std::filesystem::path script = trigger_script_path(app_data_dir);
    // A first claim reuses the list it has just recorded. A repeat reads the list again, because
    // the recorded one may lack entries added since, and writing it back would drop them.
    const std::string list = first_claim ? backup.custom_keybindings : read_custom_keybindings(gsettings);
    auto print = install_custom_binding(gsettings, script, list, kPrintBindingPath, kPrintBindingName, kPrintBinding);
    if (!print.ok()) {
        // Only a first claim is rolled back. After a failed repeat the backup stays, so a release
        // can still return to the recorded values.
        if (first_claim) roll_back_first_claim(gsettings, app_data_dir, backup);
        return fail(print.error());
    }
    // Starts from the list the Print install returned, which already contains the Print path;
    // passing `list` again could write that path out of the list.
    auto capture =
        install_custom_binding(gsettings, script, print.value(), kCaptureBindingPath, kCaptureBindingName, binding);
    if (!capture.ok()) {
        if (first_claim) roll_back_first_claim(gsettings, app_data_dir, backup);
        return fail(capture.error());
    }
    auto verified = verify_claim(gsettings, binding);
    if (!verified.ok()) {
        if (first_claim) roll_back_first_claim(gsettings, app_data_dir, backup);
        return verified;
    }

    // Reached only after the read-back check, so a claim that fails returns without having set
    // either flag.
    PRINT_OVERRIDE_ACTIVE.store(true);
    CAPTURE_TRIGGER_ARMED.store(true);
    log_line(std::string("show-screenshot-ui after ") + (first_claim ? "claim" : "rearm") + " = " +
             current_show_screenshot_ui(gsettings));
    return Unit{};
}

void release_gnome_print_screen(GSettingsTool& gsettings, const std::filesystem::path& app_data_dir) {
    // Both flags go off first, so they are cleared on the early return below as well.
    PRINT_OVERRIDE_ACTIVE.store(false);
    CAPTURE_TRIGGER_ARMED.store(false);
    // Either sign of GNOME is enough to go on. With neither, the function returns and leaves any
    // backup file in place.
    if (!gnome_shell_bindings_readable(gsettings) && !is_gnome_desktop()) return;

    std::error_code ignored;
    // Presence and content are checked separately. With no file the shell keys are left alone and
    // just the two custom bindings go; a file that exists but does not parse still takes the
    // restoring branch.
    const bool backup_file_present = std::filesystem::exists(gnome_print_backup_path(app_data_dir), ignored);
    std::optional<GnomePrintBackup> backup = read_gnome_print_backup(app_data_dir);
    if (!backup.has_value() && !backup_file_present) {
        remove_both_bindings(gsettings);
    } else {
        // A backup file that cannot be read still marks a claim: GNOME's defaults stand in for it.
        auto restored = restore_shell_bindings(gsettings, backup.value_or(GnomePrintBackup{}));
        // The restore stops at its first failed write, so the defaults are tried as a second
        // attempt. If that fails too, the backup file is kept and the next start-up can try again.
        const bool defaults_written = restored.ok() || write_default_shell_bindings(gsettings).ok();
        remove_both_bindings(gsettings);
        if (defaults_written) delete_gnome_print_backup(app_data_dir);
    }
    log_line("show-screenshot-ui after release = " + current_show_screenshot_ui(gsettings));
}

// Needs no backup, because the shell keys are not touched and only the capture path is added to
// the list. It sets CAPTURE_TRIGGER_ARMED but leaves PRINT_OVERRIDE_ACTIVE as it was, so a caller
// giving up Print clears that flag itself.
Status arm_quillframe_custom_binding(GSettingsTool& gsettings, const std::filesystem::path& app_data_dir,
                                     std::string_view requested_binding) {
    if (!gnome_shell_bindings_readable(gsettings)) return fail("GNOME shell keybindings schema unavailable");
    auto binding = validate_gnome_accel(binding_or_default(requested_binding));
    if (!binding.ok()) return fail(binding.error());
    auto script = ensure_trigger_script(app_data_dir);
    if (!script.ok()) return fail(script.error());
    auto installed = install_custom_binding(gsettings, script.value(), read_custom_keybindings(gsettings),
                                            kCaptureBindingPath, kCaptureBindingName, binding.value());
    if (!installed.ok()) return fail(installed.error());
    auto verified = verify_custom_binding(gsettings, kCaptureBindingPath, binding.value());
    if (!verified.ok()) return verified;
    CAPTURE_TRIGGER_ARMED.store(true);
    log_line("armed capture binding " + binding.value());
    return Unit{};
}

void restore_orphaned_gnome_print_override(GSettingsTool& gsettings, const std::filesystem::path& app_data_dir) {
    std::error_code ignored;
    // Tests for the file rather than for a readable backup, so a damaged record also leads to a
    // release.
    if (std::filesystem::exists(gnome_print_backup_path(app_data_dir), ignored)) {
        log_line("restoring orphaned GNOME Print Screen bindings");
        release_gnome_print_screen(gsettings, app_data_dir);
        return;
    }
    // A capture binding armed without a claim has no backup; a killed run leaves it in the list.
    auto list = gsettings.get(kMediaKeysSchema, kCustomKeybindingsKey);
    if (!list.ok()) return;
    const auto items = parse_gsettings_string_array(list.value());
    for (const char* path : {kPrintBindingPath, kCaptureBindingPath}) {
        // Clearing only the paths found in the list means a start-up with nothing left behind
        // writes no settings.
        if (std::find(items.begin(), items.end(), path) == items.end()) continue;
        log_line(std::string("removing orphaned key binding ") + path);
        (void)clear_custom_binding_entry(gsettings, path);
    }
}

}  // namespace quillframe
