#pragma once

#include "imaging/rgba_image.h"
#include "util/result.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillframe {

/// The PNG row filter applied to every scanline.
enum class PngFilter : std::uint8_t { None = 0, Up = 2 };

/// The defaults come from bench/png_bench on a desktop-like picture: level 4 with "up" costs
/// about what level 1 does (unfiltered it is faster still, but a third larger), and the smaller
/// payload is cheaper every time it crosses the command channel.
struct PngOptions {
    /// libdeflate compression level, 0 (stored) to 12.
    int level = 4;
    PngFilter filter = PngFilter::Up;
    /// Largest IDAT chunk; longer compressed data is split over several chunks.
    std::size_t max_idat_bytes = std::size_t{1} << 30;
};

/// Encodes an 8-bit RGBA image (colour type 6, no interlacing) as a complete PNG file.
/// Fails with a plain sentence for an empty or oversized image.
Result<ByteBuffer> encode_png(const RgbaImage& image, const PngOptions& options = {});

/// The PNG payload: the PNG file of `image`, Base64-encoded (standard alphabet, padded).
Result<std::string> encode_png_base64(const RgbaImage& image);

/// `encode_png_base64` for an image that is no longer needed: its pixel buffer goes back to the
/// byte-buffer pool for the next capture.
Result<std::string> encode_png_payload(RgbaImage image);

}  // namespace quillframe
