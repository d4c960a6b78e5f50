#pragma once

#include "util/json.h"
#include "util/result.h"

#include <string>

namespace quillframe {

class CommandTable;

/// XDG_CURRENT_DESKTOP, else DESKTOP_SESSION, else "unknown"; lower-cased.
std::string current_desktop();
bool is_gnome_desktop();
bool is_wayland_session();

/// What the UI reads before every capture.
struct CaptureEnvironment {
    std::string os = "linux";
    bool is_wayland = false;
    std::string screen_recording = "unsupported";
    std::string desktop;
    /// "granted" when the last portal capture was allowed, "unknown" when not (or never asked),
    /// "unsupported" off Wayland.
    std::string screenshot_portal;
    bool tray_may_be_invisible = false;
};

/// Reads the environment and the cached portal permission; cheap enough for the event loop.
CaptureEnvironment get_capture_environment();

/// `{os, isWayland, screenRecording, desktop, screenshotPortal, trayMayBeInvisible}`.
Json capture_environment_json(const CaptureEnvironment& environment);

/// Removes a stale backup of the Windows Print Screen override; nothing else on Linux.
void restore_orphaned_windows_print_override();

/// The Print Screen override is a Windows feature; on Linux it accepts and does nothing.
Status set_windows_print_override_inner(bool enabled);

void register_platform_commands(CommandTable& table);

}  // namespace quillframe
