#pragma once

#include "imaging/rgba_image.h"
#include "util/result.h"

#include <chrono>
#include <string>

namespace quillframe {

/// How long one screenshot request may take, sending and answering together.
inline constexpr std::chrono::milliseconds kPortalRequestLimit{120'000};

/// The portal's answer before its file is read.
struct PortalAnswer {
    std::string uri;
};

/// Asks org.freedesktop.portal.Screenshot for a screenshot (options `modal` true and
/// `interactive` as given) on a private session-bus connection driven by this thread's own main
/// context, and waits for the request's Response signal. Blocks; never call it on the GTK
/// thread. Errors are the codes of `map_portal_error`; the limit passing is
/// "wayland_screenshot_failed".
Result<PortalAnswer> request_portal_screenshot(bool interactive, std::chrono::milliseconds limit = kPortalRequestLimit);

/// The screenshot as RGBA: the request, then the file it names (see `load_rgba_from_file_uri`).
Result<RgbaImage> portal_screenshot(bool interactive, std::chrono::milliseconds limit = kPortalRequestLimit);

/// "wayland_screenshot_denied" when the text mentions cancel, denied, rejected or permission
/// (any letter case); otherwise the text goes to standard error and the result is
/// "wayland_screenshot_failed".
std::string map_portal_error(const std::string& error_text);

}  // namespace quillframe
