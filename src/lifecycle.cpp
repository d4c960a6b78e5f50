/*
 * Covers the start and the end of the process: it repairs what a dead run left behind, picks the
 * GDK backend, and gives the desktop key bindings and the instance lock back. Normal exit and
 * std::terminate meet in one teardown guarded by an atomic flag, while a fatal signal only leaves
 * a crash record. The hooks have to be installed before stop_process can reach that teardown.
 */
#include "lifecycle.h"

#include "app_flags.h"
#include "commands/platform.h"
#include "commands/portal_global_shortcuts.h"
#include "desktop/autostart.h"
#include "desktop/capture_trigger.h"
#include "desktop/gnome_print_backup.h"
#include "desktop/gnome_print_override.h"
#include "desktop/gsettings_tool.h"
#include "desktop/linux_print_override.h"
#include "platform/portal_prefs.h"
#include "storage/app_paths.h"
#include "storage/atomic_file.h"
#include "storage/core_crash_record.h"
#include "storage/history_files.h"
#include "storage/instance_lock.h"
#include "util/env.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>

namespace quillframe {

namespace {

// Set when the hooks are installed and called at the end of crash_hook, so a handler that was
// there before still runs.
std::terminate_handler PREVIOUS_TERMINATE_HANDLER = nullptr;
// Longest the teardown waits for a settings change in progress; after that the release goes ahead
// without the lock.
constexpr std::chrono::seconds kPrintOverrideWait{10};
constexpr std::array kFatalSignals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
// Only the pointer is kept, so the text given to stop_process has to stay valid until the process
// ends.
const char* STOP_MESSAGE = nullptr;

/// The text of the exception being handled, if any.
std::string current_exception_text() {
    // An exception being handled wins over STOP_MESSAGE: stop_process called inside a catch block
    // records that exception's text instead.
    const std::exception_ptr current = std::current_exception();
    if (!current) return STOP_MESSAGE != nullptr ? STOP_MESSAGE : "";
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown exception";
    }
}

void crash_hook() {
    // The record is written before the teardown, which can wait on locks, so the cause is already
    // noted if the teardown gets stuck.
    write_core_crash_record_for_terminate(current_exception_text());
    teardown_shortcuts_and_lock();
    if (PREVIOUS_TERMINATE_HANDLER != nullptr) PREVIOUS_TERMINATE_HANDLER();
    // A terminate handler must not return. This ends the process when there is no previous handler
    // or when that handler comes back.
    std::abort();
}

/// Leaves the crash record, then lets the signal do what it does by default. The default is put
/// back by hand: WebKit's engine installs its own handler over this one and chains to it, so the
/// handler in place may not be this one any more. Only async-signal-safe work happens here: the
/// desktop bindings a crash leaves claimed are repaired by the next start.
void fatal_signal_handler(int signal_number) {
    write_core_crash_record_for_signal(signal_number);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal_number, &fallback, nullptr);
    raise(signal_number);
}

void install_fatal_signal_handlers() {
    struct sigaction action {};
    action.sa_handler = fatal_signal_handler;
    sigemptyset(&action.sa_mask);
    // SA_NODEFER leaves the signal unblocked inside the handler, so the raise at its end is
    // delivered at once. SA_RESETHAND restores the default action on entry, so a second fault of
    // the same kind ends the process instead of looping.
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (const int signal_number : kFatalSignals) sigaction(signal_number, &action, nullptr);
}

}  // namespace

void restore_orphaned_desktop_overrides() {
    restore_orphaned_windows_print_override();
    if (auto dir = quillframe_app_data_dir()) restore_orphaned_gnome_print_override(system_gsettings(), *dir);
}

void remove_leftover_temporaries_of_ours() {
    remove_leftover_temporaries(history_dir(), is_history_file_name);
    if (auto dir = quillframe_app_data_dir()) {
        const std::array<std::filesystem::path, 3> records{*dir / kWaylandPrefsFile, gnome_print_backup_path(*dir),
                                                           trigger_script_path(*dir)};
        // The predicate compares whole final file names, so a name that merely begins like one of
        // the records does not match.
        remove_leftover_temporaries(*dir, [&records](std::string_view name) {
            return std::any_of(records.begin(), records.end(),
                               [name](const std::filesystem::path& record) { return record.filename() == name; });
        });
    }
    const std::filesystem::path autostart = autostart_entry_path();
    remove_leftover_temporaries(autostart.parent_path(),
                                [&autostart](std::string_view name) { return autostart.filename() == name; });
}

void ensure_linux_tray_gdk_backend() {
    auto wayland = env_utf8("WAYLAND_DISPLAY");
    if (!wayland.has_value() || wayland->empty()) return;
    // A backend already chosen in the environment wins.
    if (env_utf8("GDK_BACKEND").has_value()) return;
    // GDK reads this variable when it opens the display, so the call has to come before that.
    setenv("GDK_BACKEND", "x11", 1);
}

void teardown_shortcuts_and_lock() {
    // The first caller does the work. A second one, even on another thread, returns at once and
    // does not wait for the first to finish.
    if (SHORTCUT_TEARDOWN_DONE.exchange(true)) return;
    stop_portal_print_fallback_async();
    TRIGGER_WATCHER_STOP.store(true);
    {
        // A settings change still writing the bindings finishes first, or it would undo the release.
        std::unique_lock<std::recursive_timed_mutex> change_done(print_override_lock(), std::defer_lock);
        (void)change_done.try_lock_for(kPrintOverrideWait);
        if (auto dir = quillframe_app_data_dir()) release_gnome_print_screen(system_gsettings(), *dir);
    }
    (void)set_windows_print_override_inner(false);
    // The lock goes last: a new instance runs its start-up repair once it holds the lock, and must
    // not meet bindings that are still being released.
    release_instance_lock();
}

void atexit_restore_shortcuts() {
    teardown_shortcuts_and_lock();
}

void install_emergency_shortcut_restore_hooks() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The record path is armed before the handlers go in, so a crash right afterwards has a
        // place to write. Without an app data folder the hooks are installed all the same.
        if (auto dir = quillframe_app_data_dir()) arm_core_crash_record(core_crash_record_path(*dir));
        PREVIOUS_TERMINATE_HANDLER = std::set_terminate(crash_hook);
        install_fatal_signal_handlers();
        std::atexit(atexit_restore_shortcuts);
    });
}

std::string display_failure_message(const std::optional<std::string>& display,
                                    const std::optional<std::string>& wayland_display) {
    const bool has_x11 = display.has_value() && !display->empty();
    const bool has_wayland = wayland_display.has_value() && !wayland_display->empty();
    if (!has_x11 && !has_wayland) {
        return "Quillframe needs a graphical session, but neither DISPLAY nor WAYLAND_DISPLAY is set.";
    }
    // With ":0" and "wayland-0" this becomes "DISPLAY=:0, WAYLAND_DISPLAY=wayland-0"; with only
    // one of them set there is no comma.
    std::string tried;
    if (has_x11) tried = "DISPLAY=" + *display;
    if (has_wayland) tried += std::string(tried.empty() ? "" : ", ") + "WAYLAND_DISPLAY=" + *wayland_display;
    return "Quillframe could not open the display (" + tried + ").";
}

void stop_process(const char* message) {
    STOP_MESSAGE = message;
    std::fprintf(stderr, "%s\n", message);
    // Flushed by hand because std::abort need not flush open streams.
    std::fflush(stderr);
    std::terminate();
}

}  // namespace quillframe
