/*
 * Applies the Print Screen setting by choosing from the session type and desktop who serves the
 * key. set_linux_print_override settles the directory, the session and the accelerator first, then
 * takes one branch. GNOME's bindings and the portal are alternatives: a successful claim stops the
 * portal, and on GNOME the portal starts only after a claim has failed. print_override_lock is not
 * taken by set_linux_print_override itself; holding it is left to the caller.
 */
#include "desktop/linux_print_override.h"

#include "app_flags.h"
#include "commands/platform.h"
#include "desktop/gnome_accel.h"
#include "desktop/gnome_custom_binding.h"
#include "desktop/gnome_print_backup.h"
#include "desktop/gnome_print_override.h"
#include "desktop/gsettings_tool.h"

#include <cstdio>

namespace quillframe {

namespace {

void log_line(const std::string& text) {
    std::fprintf(stderr, "quillframe: %s\n", text.c_str());
}

void set_both_flags(bool value) {
    PRINT_OVERRIDE_ACTIVE.store(value);
    CAPTURE_TRIGGER_ARMED.store(value);
}

Status claim_or_fall_back(const PrintOverrideContext& context, const std::filesystem::path& dir,
                          const std::string& binding) {
    auto claimed = claim_gnome_print_screen(context.gsettings, dir, binding);
    if (claimed.ok()) {
        // The portal may still be running from an earlier fallback. The flags need no change here,
        // as the claim has set both.
        context.portal.stop();
        log_line("GNOME Print Screen claimed for Quillframe");
        return Unit{};
    }
    log_line("GNOME Print claim failed: " + claimed.error());
    auto portal = context.portal.start();
    if (!portal.ok()) {
        return fail("GNOME Print claim failed (" + claimed.error() + "); portal fallback failed (" + portal.error() +
                    ")");
    }
    // The failed claim returned before setting the flags, so the fallback sets them once the
    // portal has started.
    set_both_flags(true);
    return Unit{};
}

Status serve_print_by_portal(const PrintOverrideContext& context, const std::filesystem::path& dir) {
    // Undoes a GNOME claim recorded in this directory. Release clears both flags, so it has to run
    // before they are set below.
    if (read_gnome_print_backup(dir).has_value()) release_gnome_print_screen(context.gsettings, dir);
    auto portal = context.portal.start();
    if (!portal.ok()) return portal;
    set_both_flags(true);
    return Unit{};
}

/// Print goes back to GNOME; the capture shortcut keeps working through its own binding.
Status give_print_back_to_gnome(const PrintOverrideContext& context, const std::filesystem::path& dir,
                                const std::string& binding) {
    context.portal.stop();
    if (auto backup = read_gnome_print_backup(dir)) {
        auto restored = restore_shell_bindings(context.gsettings, *backup);
        // Returning here keeps the backup file, so the recorded values remain for another attempt.
        if (!restored.ok()) return restored;
        delete_gnome_print_backup(dir);
    }
    (void)clear_custom_binding_entry(context.gsettings, kPrintBindingPath);
    // Cleared here because arming the capture binding sets only its own flag and would leave this
    // one on.
    PRINT_OVERRIDE_ACTIVE.store(false);
    auto armed = arm_quillframe_custom_binding(context.gsettings, dir, binding);
    if (!armed.ok()) return armed;
    auto shown = context.gsettings.get(kShellKeybindingsSchema, "show-screenshot-ui");
    log_line("Print with GNOME (" + (shown.ok() ? shown.value() : shown.error()) + "); custom=" + binding);
    return Unit{};
}

/// A Wayland session whose Print key GNOME Shell serves: a GNOME desktop, or one that names no
/// desktop while GNOME Shell's key bindings can be read. A session that names another desktop
/// (sway, KDE) is not, even with GNOME Shell installed beside it: its compositor never reads them.
bool gnome_like_session(GSettingsTool& gsettings) {
    if (!is_wayland_session()) return false;
    if (is_gnome_desktop()) return true;
    return current_desktop() == "unknown" && gnome_shell_bindings_readable(gsettings);
}

}  // namespace

std::recursive_timed_mutex& print_override_lock() {
    static std::recursive_timed_mutex lock;
    return lock;
}

Status set_linux_print_override(const PrintOverrideContext& context, bool enabled,
                                const std::optional<std::string>& custom_binding) {
    auto dir = context.app_data_dir();
    if (!dir.ok()) return fail(dir.error());
    const bool wayland = is_wayland_session();
    const bool gnome_like = gnome_like_session(context.gsettings);
    // Checked ahead of every branch, so invalid accelerator text fails the call before anything
    // changes, even where the binding would not be used.
    auto binding = validate_gnome_accel(binding_or_default(custom_binding.value_or("")));
    if (!binding.ok()) return fail(binding.error());

    if (enabled && gnome_like) return claim_or_fall_back(context, dir.value(), binding.value());
    if (enabled && wayland) return serve_print_by_portal(context, dir.value());
    // Only sessions outside Wayland get here, since both Wayland cases returned above.
    if (enabled) {
        context.portal.stop();
        release_gnome_print_screen(context.gsettings, dir.value());
        set_both_flags(false);
        return Unit{};
    }
    // GNOME needs its own path because the capture binding has to survive there; the plain release
    // below removes both bindings and clears both flags.
    if (gnome_like) return give_print_back_to_gnome(context, dir.value(), binding.value());
    context.portal.stop();
    release_gnome_print_screen(context.gsettings, dir.value());
    return Unit{};
}

}  // namespace quillframe
