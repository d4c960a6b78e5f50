#pragma once

#include <atomic>

namespace quillframe {

/// Set once by the first teardown; later callers return at once.
extern std::atomic<bool> SHORTCUT_TEARDOWN_DONE;
/// The GNOME Print Screen takeover is active (owned by the takeover module).
extern std::atomic<bool> PRINT_OVERRIDE_ACTIVE;
/// The desktop-portal shortcut fallback is active (owned by the portal shortcut module).
extern std::atomic<bool> PORTAL_ACTIVE;
/// A GNOME capture binding or the portal fallback can start a capture (owned by the takeover module).
extern std::atomic<bool> CAPTURE_TRIGGER_ARMED;
/// Asks the capture-trigger watcher to stop.
extern std::atomic<bool> TRIGGER_WATCHER_STOP;
/// The capture-trigger watcher has been started in this process.
extern std::atomic<bool> TRIGGER_WATCHER_STARTED;

}  // namespace quillframe
