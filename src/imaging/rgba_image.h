#pragma once

#include "imaging/byte_buffer.h"

#include <cstddef>
#include <cstdint>

namespace quillframe {

/// An 8-bit RGBA image, rows top to bottom, `width * 4` bytes per row, no padding.
struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ByteBuffer pixels;

    [[nodiscard]] std::size_t stride() const { return std::size_t{width} * 4; }
    [[nodiscard]] std::uint8_t* row(std::uint32_t y) { return pixels.data() + y * stride(); }
    [[nodiscard]] const std::uint8_t* row(std::uint32_t y) const { return pixels.data() + y * stride(); }
};

/// Bytes an RGBA image of this size needs; 0 when it would not fit in memory addresses.
std::size_t rgba_byte_size(std::uint32_t width, std::uint32_t height);

/// The rectangle (left, top, width, height) of an image, in its own pixels.
struct PixelRect {
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

/// Keeps only `rect` (which must lie inside the image), reusing the image's storage.
void crop_in_place(RgbaImage& image, const PixelRect& rect);

}  // namespace quillframe
