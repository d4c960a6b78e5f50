/*
 * Runs one portal capture at a time and records its outcome as the remembered permission, which
 * decides how later failures are reported.
 */
#include "platform/wayland_portal.h"

#include "capture/capture_errors.h"

#include <string>

namespace quillframe {

std::atomic<bool> CAPTURE_IN_FLIGHT{false};

Result<RgbaImage> capture_wayland_desktop(const std::filesystem::path& dir, std::chrono::milliseconds limit) {
    CaptureFlight flight;
    if (!flight.held()) return fail(kWaylandScreenshotBusy);
    // Read before the request, because the outcome overwrites it and both failure checks need the
    // earlier value.
    const bool previously_granted = load_prefs(dir);
    auto image = portal_screenshot(false, limit);
    if (image.ok()) {
        (void)save_prefs(dir, WaylandCapturePrefs{true});
        return image;
    }
    std::string error = image.error();
    if (previously_granted || error == kWaylandScreenshotDenied) mark_portal_denied(dir);
    if (error == kWaylandScreenshotFailed && !previously_granted) error = kWaylandScreenshotDenied;
    return fail(map_capture_error(error));
}

}  // namespace quillframe
