#pragma once

#include "imaging/rgba_image.h"
#include "util/result.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <span>

namespace quillframe {

/// The pixbuf's pixels as 8-bit RGBA, rows without padding; an image without alpha becomes
/// opaque. Other layouts (more than 8 bits a sample, grey) fail with a plain sentence.
Result<RgbaImage> pixbuf_to_rgba(GdkPixbuf* pixbuf);

/// The pixbuf's own bytes when they already are tight 8-bit RGBA rows (as a decoded image with
/// alpha usually is), to be read in place while the pixbuf lives; empty for any other layout.
std::span<const std::uint8_t> pixbuf_rgba_bytes(GdkPixbuf* pixbuf);

}  // namespace quillframe
