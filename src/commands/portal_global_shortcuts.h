#pragma once

#include "util/result.h"

#include <functional>

namespace quillframe {

/// Where portal shortcut activations go; the application installs its "tray-capture" emitter
/// once at build. The emitter is called on the listener's thread.
void install_portal_capture_emitter(std::function<void()> emit_capture);

/// The Print Screen fallback through the desktop portal's GlobalShortcuts: one session whose
/// activations emit "tray-capture". Blocks (up to the bind limit); call it from a worker.
Status start_portal_print_fallback();

/// Stops the fallback, waiting at most PORTAL_STOP_WAIT. Never fails.
void stop_portal_print_fallback_async();

}  // namespace quillframe
