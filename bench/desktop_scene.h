#pragma once

#include "imaging/rgba_image.h"

#include <cstdint>

namespace quillframe::bench {

/// A deterministic picture that compresses like a real desktop: a gradient wallpaper, windows
/// with title bars, lines of anti-aliased text, a photo-like area and a few icons.
RgbaImage render_desktop_scene(std::uint32_t width, std::uint32_t height);

}  // namespace quillframe::bench
