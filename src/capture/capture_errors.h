#pragma once

#include <string>

namespace quillframe {

/// Capture outcomes the UI recognises by substring; they are not catalogue keys.
inline constexpr const char* kWaylandScreenshotBusy = "wayland_screenshot_busy";
inline constexpr const char* kWaylandScreenshotDenied = "wayland_screenshot_denied";
inline constexpr const char* kWaylandScreenshotFailed = "wayland_screenshot_failed";
inline constexpr const char* kSystemScreenshotUnavailable = "system_screenshot_unavailable";

/// Applied to every capture-library and portal error text: the three Wayland codes pass as they
/// are; on a Wayland session a text mentioning a failed or cancelled screenshot becomes
/// "wayland_screenshot_denied"; everything else passes unchanged.
std::string map_capture_error(const std::string& text);

}  // namespace quillframe
