#include "capture/capture_errors.h"

#include "commands/platform.h"

#include <algorithm>
#include <cctype>

namespace quillframe {

std::string map_capture_error(const std::string& text) {
    if (text == kWaylandScreenshotBusy || text == kWaylandScreenshotDenied || text == kWaylandScreenshotFailed) {
        return text;
    }
    if (!is_wayland_session()) return text;
    std::string lowered = text;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* marker : {"screenshot failed", "canceled", "cancelled"}) {
        if (lowered.find(marker) != std::string::npos) return kWaylandScreenshotDenied;
    }
    return text;
}

}  // namespace quillframe
