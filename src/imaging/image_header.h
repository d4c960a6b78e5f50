#pragma once

#include "util/result.h"

#include <cstdint>
#include <span>

namespace quillframe {

/// The encoded formats Quillframe opens: the ones the image import accepts.
enum class ImageFormat { Png, Jpeg, Bmp, Webp };

/// An image's format and size as its header states them, read without decoding any pixels.
struct ImageHeader {
    ImageFormat format = ImageFormat::Png;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

/// The largest side in pixels any decoded image may have: X11's and cairo's limit.
inline constexpr std::uint32_t kMaxImageSide = 32767;
/// The largest number of pixels a decoded image may have (512 MiB of RGBA): room for a capture of
/// three 8K monitors side by side, far below what a decompression bomb claims.
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t{1} << 27;

/// The name GdkPixbuf gives the loader of the format.
const char* pixbuf_type_name(ImageFormat format);

/// Reads the format and size from the first bytes. Anything that is not PNG, JPEG, BMP or WebP
/// is refused, as is a header too short or too damaged to state a size.
Result<ImageHeader> read_image_header(std::span<const std::uint8_t> bytes);

/// Refuses a size of zero and sizes over `kMaxImageSide` or `kMaxImagePixels`, before anything
/// is allocated for the pixels.
Status check_image_size(std::uint64_t width, std::uint64_t height);

/// The header of an image that may be decoded: a format Quillframe opens and a size within the limits.
Result<ImageHeader> admit_image(std::span<const std::uint8_t> bytes);

}  // namespace quillframe
