#pragma once

#include "util/result.h"

#include <filesystem>
#include <mutex>
#include <optional>

namespace quillframe {

/// Whether the last portal capture was allowed (true) or refused (false); kept across restarts.
struct WaylandCapturePrefs {
    bool portal_granted = false;
};

inline constexpr const char* kWaylandPrefsFile = "wayland-capture.json";

/// The remembered `portalGranted` value, empty until first read or written. It remembers the
/// directory it belongs to, so a lookup for another directory reads that directory's file.
struct PrefsCacheSlot {
    std::mutex mutex;
    std::optional<std::filesystem::path> dir;
    bool portal_granted = false;
};
extern PrefsCacheSlot PREFS_CACHE;

/// The cached value, else the file's: missing, unreadable or malformed counts as false.
bool load_prefs(const std::filesystem::path& dir);

/// Writes "wayland-capture.json" (two-space pretty JSON), creating `dir`; on success the cache
/// follows. Any failure is "wayland_screenshot_failed" and leaves the cache alone.
Status save_prefs(const std::filesystem::path& dir, const WaylandCapturePrefs& prefs);

/// Remembers a refusal; a failure to write is ignored.
void mark_portal_denied(const std::filesystem::path& dir);

}  // namespace quillframe
