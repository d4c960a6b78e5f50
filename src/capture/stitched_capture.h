#pragma once

#include "capture/screen_source.h"
#include "capture/virtual_desktop.h"
#include "imaging/rgba_image.h"
#include "util/result.h"

namespace quillframe {

/// The whole desktop in one image; pixel (0, 0) is the desktop point (bounds.x, bounds.y).
struct StitchedCapture {
    RgbaImage image;
    VirtualDesktopBounds bounds;
};

/// Bounds of the source's monitors; errors pass through `map_capture_error`.
Result<VirtualDesktopBounds> virtual_desktop_bounds(ScreenSource& source);

/// Grabs every monitor in enumeration order and pastes it onto one opaque black canvas of the
/// bounds' size, later monitors over earlier ones, clipped at the canvas edge. The canvas comes
/// from the byte-buffer pool; give `image.pixels` back with `recycle_byte_buffer` when done.
Result<StitchedCapture> capture_stitched_desktop(ScreenSource& source);

/// Pastes `view` with its first pixel at canvas point (left, top), blending RGBA views over the
/// canvas and copying opaque ones; whatever falls outside the canvas is dropped.
void paste_onto(RgbaImage& canvas, const PixelView& view, std::int64_t left, std::int64_t top);

}  // namespace quillframe
