#pragma once

#include "capture/virtual_desktop.h"
#include "imaging/backdrop_image.h"
#include "shell/windows.h"

namespace quillframe {

/// The label and page of the region overlay's window.
inline constexpr const char* kCaptureOverlayLabel = "capture-overlay";
inline constexpr const char* kCaptureOverlayPage = "index.html?mode=overlay";

/// The region overlay's window as the capture flow creates it: borderless, always on top, out of
/// the task bar, not resizable, created hidden and placed before it is shown.
WindowOptions capture_overlay_options();

/// The overlay window's rectangle in the toolkit's logical pixels for `desktop` in physical pixels.
struct OverlayRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
OverlayRect logical_overlay_rect(const VirtualDesktopBounds& desktop, int scale);

/// Opens the overlay window over `desktop` (physical pixels) at once, as the page's capture flow
/// would: a leftover overlay is destroyed; the standby window is taken (or a new one created),
/// sized and placed, kept above, made full screen when the display has a single monitor, shown and
/// focused, and focused again 50 ms later (a freshly mapped window often loses the first request).
/// When `backdrop` fills the window pixel for pixel, the X server shows it from the map on (see
/// `show_backdrop_as_background`). False, with no window left, when the desktop is larger than a
/// window can be.
bool open_capture_overlay(WindowManager& windows, const VirtualDesktopBounds& desktop,
                          const BackdropImage* backdrop = nullptr);

/// Closes the overlay window, if there is one.
void close_capture_overlay(WindowManager& windows);

}  // namespace quillframe
