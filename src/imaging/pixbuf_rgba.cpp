/*
 * Offers a GdkPixbuf's pixels as 8-bit RGBA in two ways. One copies them into an image that owns
 * its memory and adds alpha where it is missing; the other returns a view of the pixbuf's own
 * bytes, which works only if their layout already matches.
 */
#include "imaging/pixbuf_rgba.h"

#include <cstring>

namespace quillframe {

Result<RgbaImage> pixbuf_to_rgba(GdkPixbuf* pixbuf) {
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || (channels != 3 && channels != 4) || width <= 0 || height <= 0) {
        return fail("Unsupported image layout");
    }
    RgbaImage image;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    image.pixels.resize(rgba_byte_size(image.width, image.height));
    const std::size_t rowstride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
    const guint8* source = gdk_pixbuf_read_pixels(pixbuf);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        // Pixbuf rows may be padded, so each one is found by the rowstride: five RGB pixels fill
        // 15 bytes, but the next row may start at 16.
        const guint8* in = source + y * rowstride;
        std::uint8_t* out = image.row(y);
        if (channels == 4) {
            // Copies the pixels of one row and leaves its padding behind.
            std::memcpy(out, in, image.stride());
            continue;
        }
        for (std::uint32_t x = 0; x < image.width; ++x, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 255;
        }
    }
    return image;
}

std::span<const std::uint8_t> pixbuf_rgba_bytes(GdkPixbuf* pixbuf) {
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const bool tight_rgba = gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 && gdk_pixbuf_get_n_channels(pixbuf) == 4 &&
                            gdk_pixbuf_get_has_alpha(pixbuf) && width > 0 && height > 0 &&
                            static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf)) == std::size_t{4} * width;
    if (!tight_rgba) return {};
    // With no padding between rows, the byte length is exactly width × height × 4.
    return {gdk_pixbuf_read_pixels(pixbuf), static_cast<std::size_t>(gdk_pixbuf_get_byte_length(pixbuf))};
}

}  // namespace quillframe
