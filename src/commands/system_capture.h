#pragma once

#include "imaging/rgba_image.h"
#include "platform/portal_request.h"
#include "util/result.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace quillframe {

class CommandTable;

/// Runs KDE Spectacle ("-b -r -o <file>") and decodes what it saved. Every failure, including
/// a non-zero exit when the user pressed Escape, is "system_screenshot_unavailable"; the
/// temporary file never outlives the call.
Result<RgbaImage> try_spectacle();

/// The same with xfce4-screenshooter ("-r -s <file>").
Result<RgbaImage> try_xfce_screenshooter();

/// The desktop's own screenshot UI: the portal's interactive dialog unless a portal capture is
/// already running (a refusal is remembered in `dir`, then ignored), else the desktop's tool.
/// Returns the PNG payload. Blocks; run it on a worker thread.
Result<std::string> capture_via_system_ui(const std::filesystem::path& dir,
                                          std::chrono::milliseconds portal_limit = kPortalRequestLimit);

/// capture_via_system_ui (worker).
void register_system_capture_commands(CommandTable& table);

}  // namespace quillframe
