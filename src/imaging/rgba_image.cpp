#include "imaging/rgba_image.h"

#include <cstring>
#include <limits>

namespace quillframe {

std::size_t rgba_byte_size(std::uint32_t width, std::uint32_t height) {
    const std::size_t row = std::size_t{width} * 4;
    if (height != 0 && row > std::numeric_limits<std::size_t>::max() / height) return 0;
    return row * height;
}

void crop_in_place(RgbaImage& image, const PixelRect& rect) {
    const std::size_t old_stride = image.stride();
    const std::size_t new_stride = std::size_t{rect.width} * 4;
    std::uint8_t* base = image.pixels.data();
    // Rows only ever move towards the start of the buffer, so a forward copy never overwrites a
    // row that is still to be read.
    for (std::uint32_t y = 0; y < rect.height; ++y) {
        const std::uint8_t* source = base + (rect.top + y) * old_stride + std::size_t{rect.left} * 4;
        std::memmove(base + y * new_stride, source, new_stride);
    }
    image.width = rect.width;
    image.height = rect.height;
    image.pixels.resize(new_stride * rect.height);
}

}  // namespace quillframe
