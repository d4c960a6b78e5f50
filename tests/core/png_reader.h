/*
 * Decodes a PNG held in memory with libpng's simplified API and returns either the RGBA pixels or
 * libpng's message.
 */
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace quillframe::test {

/// A PNG decoded by libpng into 8-bit RGBA, or the reason libpng refused it.
struct DecodedPng {
    bool ok = false;
    std::string error;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

inline DecodedPng read_png(const std::uint8_t* data, std::size_t size) {
    DecodedPng out;
    png_image image;
    // libpng expects the structure zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, data, size) == 0) {
        out.error = image.message;
        return out;
    }
    // Must be set before the buffer is sized, because PNG_IMAGE_SIZE depends on the format: four
    // bytes per pixel here.
    image.format = PNG_FORMAT_RGBA;
    out.width = image.width;
    out.height = image.height;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) == 0) {
        out.error = image.message;
        png_image_free(&image);
        return out;
    }
    out.ok = true;
    return out;
}

}  // namespace quillframe::test
