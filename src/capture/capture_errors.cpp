/*
 * Turns capture error texts into the codes the UI matches, leaving other texts readable.
 */
#include "capture/capture_errors.h"

#include "commands/platform.h"
#include "util/text.h"

namespace quillframe {

std::string map_capture_error(const std::string& text) {
    if (text == kWaylandScreenshotBusy || text == kWaylandScreenshotDenied || text == kWaylandScreenshotFailed) {
        return text;
    }
    if (!is_wayland_session()) return text;
    const std::string lowered = ascii_lower(text);
    // The search runs on a lowered copy, so "Screenshot Failed" counts too; a text without a
    // marker is returned in its original case.
    for (const char* marker : {"screenshot failed", "canceled", "cancelled"}) {
        if (lowered.find(marker) != std::string::npos) return kWaylandScreenshotDenied;
    }
    return text;
}

}  // namespace quillframe
