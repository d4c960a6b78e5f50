/*
 * Turns RGBA images into darkened, opaque pixel buffers of 32-bit words. Both makers share
 * dim_pixels: one overwrites the image it is given, the other writes to a buffer from the pool.
 * The finished backdrop hands its buffer to the pool when destroyed.
 */
#include "imaging/backdrop_image.h"

#include "imaging/byte_buffer_pool.h"

#include <array>
#include <cstring>

namespace quillframe {

namespace {

/// value × (255 − alpha) / 255 for every value, rounded to nearest.
std::array<std::uint8_t, 256> dim_table(std::uint8_t dim_alpha) {
    // Built once per image, so the division runs 256 times rather than for each channel of each
    // pixel.
    std::array<std::uint8_t, 256> table{};
    for (unsigned value = 0; value < 256; ++value)
        table[value] = dim_channel(static_cast<std::uint8_t>(value), dim_alpha);
    return table;
}

/// A channel of a pixel with coverage `alpha`, shown over black.
std::uint8_t over_black(std::uint8_t value, std::uint8_t alpha) {
    return static_cast<std::uint8_t>((unsigned{value} * alpha + 127) / 255);
}

}  // namespace

BackdropImage::~BackdropImage() {
    // An emptied or never filled backdrop has nothing to give back.
    if (!pixels.empty()) recycle_byte_buffer(std::move(pixels));
}

// Does no range check: `x` and `y` must lie inside the image. The mask clears the unused top byte.
std::uint32_t BackdropImage::pixel(std::uint32_t x, std::uint32_t y) const {
    std::uint32_t word = 0;
    std::memcpy(&word, pixels.data() + y * stride() + std::size_t{x} * 4, sizeof word);
    return word & 0x00ffffffU;
}

// Adding 127 rounds to nearest: value 100 with alpha 128 gives (100 × 127 + 127) / 255 = 50, where
// plain division would give 49.
std::uint8_t dim_channel(std::uint8_t value, std::uint8_t dim_alpha) {
    return static_cast<std::uint8_t>((unsigned{value} * (255U - dim_alpha) + 127) / 255);
}

namespace {

// A longer buffer is accepted; an empty or short one makes both makers return null.
bool has_pixels(const RgbaImage& image) {
    return image.width != 0 && image.height != 0 && image.pixels.size() >= rgba_byte_size(image.width, image.height);
}

/// Writes `count` RGBA pixels of `in` to `out` as dimmed RGB24 words; `out` may be `in`.
void dim_pixels(const std::uint8_t* in, std::uint8_t* out, std::size_t count, std::uint8_t dim_alpha) {
    const auto dim = dim_table(dim_alpha);
    for (std::size_t i = 0; i < count; ++i, in += 4, out += 4) {
        // The whole pixel is read before the word is written, which is what lets `out` be `in`.
        std::uint8_t r = in[0];
        std::uint8_t g = in[1];
        std::uint8_t b = in[2];
        const std::uint8_t a = in[3];
        // Opaque pixels skip the blend, which would leave them unchanged.
        if (a != 255) {
            r = over_black(r, a);
            g = over_black(g, a);
            b = over_black(b, a);
        }
        // Dimmed channels 10, 20 and 30 give 0x000A1420, stored in the machine's own byte order.
        const std::uint32_t word = (std::uint32_t{dim[r]} << 16) | (std::uint32_t{dim[g]} << 8) | dim[b];
        std::memcpy(out, &word, sizeof word);
    }
}

std::shared_ptr<const BackdropImage> backdrop_of(std::uint32_t width, std::uint32_t height, ByteBuffer pixels) {
    auto backdrop = std::make_shared<BackdropImage>();
    backdrop->width = width;
    backdrop->height = height;
    backdrop->pixels = std::move(pixels);
    return backdrop;
}

}  // namespace

std::shared_ptr<const BackdropImage> make_dimmed_backdrop(RgbaImage image, std::uint8_t dim_alpha) {
    if (!has_pixels(image)) return nullptr;
    // The image was passed by value, so overwriting it does not touch a caller's copy.
    dim_pixels(image.pixels.data(), image.pixels.data(), std::size_t{image.width} * image.height, dim_alpha);
    return backdrop_of(image.width, image.height, std::move(image.pixels));
}

std::shared_ptr<const BackdropImage> copy_dimmed_backdrop(const RgbaImage& image, std::uint8_t dim_alpha) {
    if (!has_pixels(image)) return nullptr;
    ByteBuffer pixels = take_byte_buffer(rgba_byte_size(image.width, image.height));
    dim_pixels(image.pixels.data(), pixels.data(), std::size_t{image.width} * image.height, dim_alpha);
    return backdrop_of(image.width, image.height, std::move(pixels));
}

}  // namespace quillframe
