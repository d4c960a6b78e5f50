#pragma once

#include "capture/virtual_desktop.h"
#include "imaging/backdrop_image.h"

#include <functional>
#include <memory>

namespace quillframe {

class CommandTable;
class Scheduler;
class ServedCaptures;
class SharedState;

/// What the capture flow needs of the overlay window; the shell provides it.
struct OverlayWindowControl {
    /// Opens the overlay window over `desktop` (physical pixels) at once, showing `backdrop` (the
    /// pending slot's picture) natively; false when it cannot (the page then opens it the usual way).
    std::function<bool(const VirtualDesktopBounds& desktop, const BackdropImage& backdrop)> open;
    /// Closes the overlay window opened for a capture that then failed.
    std::function<void()> close;
};

/// `capture_into_overlay` (replying from the main thread): grabs the whole desktop into the
/// pending-capture slot on a worker. On X11 the overlay window is opened over the desktop with the
/// dimmed picture as soon as the grab is in, while the PNG is still being encoded; the overlay's
/// page reading the slot meanwhile is answered once the PNG is in. Replies `{width, height,
/// overlayShown}` once the slot holds the capture; a failure after the window was opened closes it
/// again and empties the slot. Needs the slot registered in `state` (and the served captures, when
/// there are any) first.
void register_overlay_capture_command(CommandTable& table, SharedState& state, Scheduler& scheduler,
                                      OverlayWindowControl control);

}  // namespace quillframe
