#pragma once

#include "capture/virtual_desktop.h"
#include "util/result.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillframe {

/// One monitor as the X server describes it.
struct MonitorInfo {
    std::uint32_t id = 0;
    std::string name;
    MonitorRect geometry;
    bool is_primary = false;
    float scale_factor = 1.0F;
};

/// How the bytes of a grabbed monitor image are laid out.
enum class PixelLayout {
    Rgba,  ///< R, G, B, A bytes; pasted with alpha blending.
    Bgrx,  ///< B, G, R, unused; always opaque (a 24-bit X visual on a little-endian machine).
};

/// Borrowed pixels of one grabbed monitor, valid until the next grab from the same source.
struct PixelView {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::size_t stride = 0;
    PixelLayout layout = PixelLayout::Rgba;
    const std::uint8_t* data = nullptr;
    /// Desktop position of the first pixel (a grab clipped to the screen starts inside the monitor).
    std::int32_t x = 0;
    std::int32_t y = 0;
};

/// Where the monitors and their pixels come from: the X server, or a fake in tests.
class ScreenSource {
public:
    virtual ~ScreenSource() = default;
    /// Monitors in enumeration order; errors are the library's own texts.
    virtual Result<std::vector<MonitorInfo>> monitors() = 0;
    /// Grabs one monitor's current pixels.
    virtual Result<PixelView> grab(const MonitorInfo& monitor) = 0;
};

}  // namespace quillframe
