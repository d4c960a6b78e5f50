#pragma once

#include "util/result.h"

#include <chrono>
#include <functional>

namespace quillframe {

inline constexpr std::chrono::milliseconds PORTAL_BIND_TIMEOUT{30'000};
inline constexpr std::chrono::milliseconds PORTAL_RECHECK_INTERVAL{250};
inline constexpr std::chrono::milliseconds PORTAL_STOP_WAIT{3'000};

/// The one shortcut bound through the portal.
inline constexpr const char* kPortalShortcutId = "quillframe.capture";

struct PortalShortcutLimits {
    /// CreateSession, and BindShortcuts with the desktop's dialog, each within this.
    std::chrono::milliseconds bind = PORTAL_BIND_TIMEOUT;
    std::chrono::milliseconds stop_wait = PORTAL_STOP_WAIT;
};

/// Called on the listener's thread for each activation of the shortcut.
using PortalActivation = std::function<void()>;

/// Opens a GlobalShortcuts session of the XDG desktop portal on the session bus, binds the capture
/// shortcut (preferred trigger "Print"), sets `PORTAL_ACTIVE` and leaves a listener thread that
/// calls `on_activated` for every activation until stopped. A session already open is stopped
/// first, so there is never more than one. Blocks until the portal answered or the limit passed;
/// never call it on the GTK thread. Errors: "GlobalShortcuts portal unavailable: …",
/// "GlobalShortcuts CreateSession failed: …", "GlobalShortcuts BindShortcuts timed out",
/// "GlobalShortcuts BindShortcuts failed: …", "GlobalShortcuts bind rejected: …"; after any of them
/// nothing is left open.
Status start_portal_shortcut_session(PortalActivation on_activated, const PortalShortcutLimits& limits = {});

/// Clears `PORTAL_ACTIVE` and waits up to the stop limit for the listener to close the session;
/// a portal that does not answer cannot hold it up longer. Never fails.
void stop_portal_shortcut_session(std::chrono::milliseconds wait = PORTAL_STOP_WAIT);

}  // namespace quillframe
