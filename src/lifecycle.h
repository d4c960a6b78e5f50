#pragma once

#include <optional>
#include <string>

namespace quillframe {

/// On a Wayland session without GDK_BACKEND, selects GDK's X11 backend so the tray works.
void ensure_linux_tray_gdk_backend();

/// Start-up repair after the lock: removes what an earlier run that died left in the desktop's
/// settings (the Windows override backup, a GNOME Print Screen claim).
void restore_orphaned_desktop_overrides();

/// Start-up clean-up after the lock: removes the temporary files of atomic writes that an earlier
/// run left when it was killed (history images, the app's own records, the autostart entry).
/// Only names of this program's files are matched; other files in those folders stay.
void remove_leftover_temporaries_of_ours();

/// The single shutdown routine: runs its steps at most once per process, from any thread.
void teardown_shortcuts_and_lock();

/// Process exit handler (atexit): runs the teardown.
void atexit_restore_shortcuts();

/// Installs, once, the crash hook (chained std::terminate handler), the fatal-signal handlers
/// (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL: they leave the crash record the next start
/// reports) and the exit handler.
void install_emergency_shortcut_restore_hooks();

/// The start-up failure sentence when no display could be opened, naming what is missing: the
/// values of DISPLAY and WAYLAND_DISPLAY (unset, empty or not UTF-8 all count as missing).
std::string display_failure_message(const std::optional<std::string>& display,
                                    const std::optional<std::string>& wayland_display);

/// Stops the process as a crash does: the crash hook tears down first, then the previous handler runs.
[[noreturn]] void stop_process(const char* message);

}  // namespace quillframe
