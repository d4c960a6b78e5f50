#pragma once

#include "imaging/rgba_image.h"
#include "platform/portal_file.h"
#include "platform/portal_prefs.h"
#include "platform/portal_request.h"
#include "util/result.h"

#include <atomic>
#include <chrono>
#include <filesystem>

namespace quillframe {

/// True while a portal screenshot is running; admits one at a time across every command.
extern std::atomic<bool> CAPTURE_IN_FLIGHT;

/// Holds `CAPTURE_IN_FLIGHT` for its lifetime when it could take it; clears it however the
/// capture ends (success, failure or an abandoned task).
class CaptureFlight {
public:
    CaptureFlight() : held_(!CAPTURE_IN_FLIGHT.exchange(true)) {}
    CaptureFlight(const CaptureFlight&) = delete;
    CaptureFlight& operator=(const CaptureFlight&) = delete;
    ~CaptureFlight() {
        if (held_) CAPTURE_IN_FLIGHT.store(false);
    }
    /// False when another portal capture already held the flag.
    [[nodiscard]] bool held() const { return held_; }

private:
    bool held_;
};

/// The non-interactive portal capture behind `capture_full` and `capture_region` on Wayland:
/// "wayland_screenshot_busy" at once while another runs; otherwise the portal's image, with
/// the permission memory in `dir` updated by the outcome. A failure before permission was ever
/// given counts as a refusal. Errors pass through `map_capture_error`.
Result<RgbaImage> capture_wayland_desktop(const std::filesystem::path& dir,
                                          std::chrono::milliseconds limit = kPortalRequestLimit);

}  // namespace quillframe
