/*
 * Rewrites a pixbuf's pixels as tightly packed ARGB bytes and wraps a list of such images in the
 * GVariant sent over D-Bus.
 */
#include "shell/icon_pixmap.h"

#include <cstddef>

namespace quillframe {

IconPixmap icon_pixmap(GdkPixbuf* image) {
    IconPixmap pixmap;
    pixmap.width = gdk_pixbuf_get_width(image);
    pixmap.height = gdk_pixbuf_get_height(image);
    const bool has_alpha = gdk_pixbuf_get_has_alpha(image) != FALSE;
    const auto channels = static_cast<std::size_t>(gdk_pixbuf_get_n_channels(image));
    const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(image));
    const guint8* pixels = gdk_pixbuf_read_pixels(image);
    pixmap.argb.reserve(static_cast<std::size_t>(pixmap.width) * static_cast<std::size_t>(pixmap.height) * 4);
    for (std::size_t y = 0; y < static_cast<std::size_t>(pixmap.height); ++y) {
        // Rows are found by stride because they may end in padding: an RGB image 3 pixels wide
        // uses 9 bytes a row but may have a stride of 12, so row 1 starts at byte 12.
        const guint8* row = pixels + y * stride;
        for (std::size_t x = 0; x < static_cast<std::size_t>(pixmap.width); ++x) {
            const guint8* pixel = row + x * channels;
            // Alpha moves to the front: RGBA 10 20 30 80 becomes 80 10 20 30.
            pixmap.argb.push_back(has_alpha ? pixel[3] : 0xff);
            pixmap.argb.push_back(pixel[0]);
            pixmap.argb.push_back(pixel[1]);
            pixmap.argb.push_back(pixel[2]);
        }
    }
    return pixmap;
}

GVariant* icon_pixmap_variant(const std::vector<IconPixmap>& pixmaps) {
    GVariantBuilder builder;
    // Naming the full type lets an empty list still end as a valid, empty array.
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
    for (const IconPixmap& pixmap : pixmaps) {
        // GLib copies the bytes here, so the variant does not depend on `pixmaps` afterwards.
        GVariant* bytes =
            g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixmap.argb.data(), pixmap.argb.size(), sizeof(guint8));
        g_variant_builder_add(&builder, "(ii@ay)", pixmap.width, pixmap.height, bytes);
    }
    return g_variant_builder_end(&builder);
}

}  // namespace quillframe
