#pragma once

#include "imaging/byte_buffer.h"
#include "imaging/rgba_image.h"

#include <cstdint>
#include <memory>

namespace quillframe {

/// The overlay's dimming, black at 0x73 / 255 (45 %) over the frozen desktop.
inline constexpr std::uint8_t kOverlayDimAlpha = 0x73;

/// A capture made ready to be painted as the overlay's first frame: cairo's RGB24 layout (one
/// native-endian 32-bit word per pixel, 0xXXRRGGBB), already darkened by the overlay's dimming,
/// so painting it is one copy. Transparent pixels are shown over black, as the page shows them.
struct BackdropImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ByteBuffer pixels;

    BackdropImage() = default;
    BackdropImage(const BackdropImage&) = delete;
    BackdropImage& operator=(const BackdropImage&) = delete;
    BackdropImage(BackdropImage&&) = default;
    BackdropImage& operator=(BackdropImage&&) = default;
    /// The pixel buffer goes back to the byte-buffer pool for the next capture.
    ~BackdropImage();

    [[nodiscard]] std::size_t stride() const { return std::size_t{width} * 4; }
    /// The pixel at (x, y) as 0x00RRGGBB.
    [[nodiscard]] std::uint32_t pixel(std::uint32_t x, std::uint32_t y) const;
};

/// One channel darkened by black at `dim_alpha` / 255, rounded as a compositor rounds.
std::uint8_t dim_channel(std::uint8_t value, std::uint8_t dim_alpha);

/// Turns `image` into the dimmed backdrop, reusing its pixel buffer. Null for an empty image.
std::shared_ptr<const BackdropImage> make_dimmed_backdrop(RgbaImage image, std::uint8_t dim_alpha = kOverlayDimAlpha);

/// The dimmed backdrop of `image` in a buffer of its own (from the byte-buffer pool), leaving
/// `image` as it is. Null for an empty image.
std::shared_ptr<const BackdropImage> copy_dimmed_backdrop(const RgbaImage& image,
                                                          std::uint8_t dim_alpha = kOverlayDimAlpha);

}  // namespace quillframe
