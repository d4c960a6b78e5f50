/*
 * Recognises four image formats by their leading bytes and reads the stated width and height
 * without decoding pixels. The signature selects one parser, and admit_image then holds the parsed
 * size against the limits. The byte-reading helpers do not check bounds, so each parser makes sure
 * the bytes are there before it calls them.
 */
#include "imaging/image_header.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace quillframe {

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
const char* const kUnsupportedFormat = "Unsupported image format: Quillframe opens PNG, JPEG, BMP and WebP images";

// False when the data ends before the text would, so callers may probe an offset without checking
// the length first.
bool starts_with(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view text) {
    return bytes.size() >= offset + text.size() &&
           std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// The caller guarantees that offset + count lies within the data. At most four bytes fit the
// result; 07 80 gives 0x0780 = 1920.
std::uint32_t big_endian(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value = (value << 8) | bytes[offset + i];
    return value;
}

// Runs from the last byte to the first, so 80 07 gives 1920. The bounds and the limit of four
// bytes are as for big_endian.
std::uint32_t little_endian(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = count; i > 0; --i) value = (value << 8) | bytes[offset + i - 1];
    return value;
}

Error damaged(const char* format) {
    return fail(std::string("The ") + format + " header is damaged or incomplete");
}

Result<ImageHeader> png_header(std::span<const std::uint8_t> bytes) {
    // The signature, then the IHDR chunk: length, type, width and height (big-endian).
    if (bytes.size() < 24 || !starts_with(bytes, 12, "IHDR")) return damaged("PNG");
    return ImageHeader{ImageFormat::Png, big_endian(bytes, 16, 4), big_endian(bytes, 20, 4)};
}

bool is_start_of_frame(std::uint8_t marker) {
    // SOF0–SOF15 except DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone (TEM, the restart markers and start of image): no length follows, so
// there is no segment to skip.
bool has_no_length(std::uint8_t marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

// Walks the segments after the two-byte start marker until a frame header states the size. Any
// other segment is skipped by its length: for FF E0 00 10, `at` rests on the 00 and moves 16 bytes
// on, to the next FF.
Result<ImageHeader> jpeg_header(std::span<const std::uint8_t> bytes) {
    std::size_t at = 2;
    while (at < bytes.size()) {
        if (bytes[at] != 0xFF) return damaged("JPEG");
        while (at < bytes.size() && bytes[at] == 0xFF) ++at;  // fill bytes
        if (at >= bytes.size()) break;
        const std::uint8_t marker = bytes[at++];
        if (has_no_length(marker)) continue;
        if (marker == 0xD9 || marker == 0xDA || at + 2 > bytes.size()) break;  // no frame before the scan
        const std::uint32_t length = big_endian(bytes, at, 2);
        // The length counts its own two bytes, so a smaller value cannot be valid.
        if (length < 2) return damaged("JPEG");
        if (is_start_of_frame(marker)) {
            // Length, sample precision, then height and width.
            if (length < 7 || at + 7 > bytes.size()) break;
            // JPEG stores height before width: counted from the length field, height is at 3 and
            // width at 5.
            return ImageHeader{ImageFormat::Jpeg, big_endian(bytes, at + 5, 2), big_endian(bytes, at + 3, 2)};
        }
        // This may step past the end of the data; the loop then stops and the header counts as
        // damaged.
        at += length;
    }
    return damaged("JPEG");
}

Result<ImageHeader> bmp_header(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 26) return damaged("BMP");
    // The info header follows the 14-byte file header and starts with its own size, which tells
    // the layouts apart: the 12-byte form has 16-bit sides, the longer ones signed 32-bit sides.
    const std::uint32_t info_size = little_endian(bytes, 14, 4);
    if (info_size == 12) {
        return ImageHeader{ImageFormat::Bmp, little_endian(bytes, 18, 2), little_endian(bytes, 20, 2)};
    }
    if (info_size < 16) return damaged("BMP");
    const auto width = static_cast<std::int32_t>(little_endian(bytes, 18, 4));
    // A negative height marks rows stored top to bottom.
    const auto height = static_cast<std::int32_t>(little_endian(bytes, 22, 4));
    // INT32_MIN is refused because its absolute value does not fit in 32 signed bits, which would
    // make the std::abs below undefined.
    if (width <= 0 || height == 0 || height == INT32_MIN) return damaged("BMP");
    return ImageHeader{ImageFormat::Bmp, static_cast<std::uint32_t>(width),
                       static_cast<std::uint32_t>(std::abs(height))};
}

Result<ImageHeader> webp_header(std::span<const std::uint8_t> bytes) {
    // Covers the furthest reads below, which end at byte 30.
    if (bytes.size() < 30) return damaged("WebP");
    if (starts_with(bytes, 12, "VP8X")) {
        // Flags, then the canvas width and height minus one, 24 bits each.
        return ImageHeader{ImageFormat::Webp, little_endian(bytes, 24, 3) + 1, little_endian(bytes, 27, 3) + 1};
    }
    if (starts_with(bytes, 12, "VP8L")) {
        // Signature 0x2F, then 14 bits of width minus one and 14 bits of height minus one.
        if (bytes[20] != 0x2F) return damaged("WebP");
        // Width takes bits 0 to 13 and height bits 14 to 27; the masks drop the four bits above. A
        // stored 1919 means 1920 pixels.
        const std::uint32_t bits = little_endian(bytes, 21, 4);
        return ImageHeader{ImageFormat::Webp, (bits & 0x3FFFU) + 1, ((bits >> 14) & 0x3FFFU) + 1};
    }
    if (starts_with(bytes, 12, "VP8 ")) {
        // A key frame: three tag bytes, the start code 9D 01 2A, then 14-bit width and height.
        if (bytes[23] != 0x9D || bytes[24] != 0x01 || bytes[25] != 0x2A) return damaged("WebP");
        // The top two bits of each 16-bit field hold a scaling hint, not size, and are masked off.
        // Unlike the other two forms, the size is stored as it is, without minus one.
        return ImageHeader{ImageFormat::Webp, little_endian(bytes, 26, 2) & 0x3FFFU,
                           little_endian(bytes, 28, 2) & 0x3FFFU};
    }
    return damaged("WebP");
}

}  // namespace

const char* pixbuf_type_name(ImageFormat format) {
    switch (format) {
        case ImageFormat::Png:
            return "png";
        case ImageFormat::Jpeg:
            return "jpeg";
        case ImageFormat::Bmp:
            return "bmp";
        case ImageFormat::Webp:
            return "webp";
    }
    return "png";
}

Result<ImageHeader> read_image_header(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return fail("The image data is empty");
    if (bytes.size() >= kPngSignature.size() && std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin())) {
        return png_header(bytes);
    }
    // The third byte already belongs to the next marker, which is why jpeg_header starts at index
    // 2.
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return jpeg_header(bytes);
    if (starts_with(bytes, 0, "BM")) return bmp_header(bytes);
    if (starts_with(bytes, 0, "RIFF") && starts_with(bytes, 8, "WEBP")) return webp_header(bytes);
    return fail(kUnsupportedFormat);
}

Status check_image_size(std::uint64_t width, std::uint64_t height) {
    if (width == 0 || height == 0) return fail("The image has no pixels");
    // The sides are tested first, so the product is formed only from values up to 32767 and cannot
    // overflow. The pixel limit is still needed: 16384 × 8192 is exactly 2^27 and passes, while
    // 32767 × 32767 is refused.
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels) {
        return fail("The image is too large to open: " + std::to_string(width) + " × " + std::to_string(height) +
                    " pixels (at most " + std::to_string(kMaxImageSide) + " pixels a side and " +
                    std::to_string(kMaxImagePixels / 1'000'000) + " million pixels)");
    }
    return Unit{};
}

Result<ImageHeader> admit_image(std::span<const std::uint8_t> bytes) {
    auto header = read_image_header(bytes);
    if (!header.ok()) return header;
    if (auto size = check_image_size(header.value().width, header.value().height); !size.ok()) {
        return Error{size.error()};
    }
    return header;
}

}  // namespace quillframe
