#pragma once

#include "imaging/rgba_image.h"
#include "util/result.h"

#include <cstdint>
#include <span>

namespace quillframe {

/// Decodes an image whose format is detected from its content into 8-bit RGBA; an image
/// without alpha becomes opaque. Only the formats and sizes `admit_image` lets through are
/// decoded, so a header claiming a huge size is refused before any pixel memory is taken. PNG
/// goes through libpng, which refuses truncated or corrupt files; JPEG, BMP and WebP through
/// GdkPixbuf. The error is the decoder's own message. Safe to call from any thread.
Result<RgbaImage> decode_image(std::span<const std::uint8_t> bytes);

/// The same for an open file descriptor, read from its current position to the end.
Result<RgbaImage> decode_image_fd(int fd);

}  // namespace quillframe
