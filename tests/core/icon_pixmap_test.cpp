/*
 * Checks how a GdkPixbuf becomes an IconPixmap, with its bytes in A, R, G, B order, and how a list
 * of pixmaps becomes a GVariant of type a(iiay). The source images are computed pixel by pixel, so
 * the expected bytes can be worked out by hand.
 */
#include "shell/icon_pixmap.h"

#include "util/gobject_ptr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quillframe {
namespace {

using Bytes = std::vector<std::uint8_t>;

/// An image whose pixel (x, y) is `colour(x, y)`, given as R, G, B[, A].
template <typename Colour>
GObjectPtr<GdkPixbuf> image(bool alpha, int width, int height, Colour colour) {
    GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha ? TRUE : FALSE, 8, width, height));
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
    const int channels = gdk_pixbuf_get_n_channels(pixbuf.get());
    const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Bytes value = colour(x, y);
            // Rows are addressed by the stride, since it may exceed width * channels. The colour
            // function has to return at least as many bytes as there are channels.
            for (int c = 0; c < channels; ++c) pixels[y * stride + x * channels + c] = value[c];
        }
    }
    return pixbuf;
}

TEST(IconPixmap, IsArgbInNetworkOrderRowByRowWithoutTheRowPadding) {
    // Three RGB pixels make a 9-byte row that GdkPixbuf pads to 12.
    const auto rgb = image(false, 3, 2, [](int x, int y) {
        return Bytes{static_cast<std::uint8_t>(10 * x + y), 0x80, static_cast<std::uint8_t>(0xf0 + x)};
    });
    // Without padding in the source, a conversion that ignored the stride would pass unnoticed.
    ASSERT_GT(gdk_pixbuf_get_rowstride(rgb.get()), 9);
    const auto rgba = image(true, 2, 1, [](int x, int /*y*/) {
        return x == 0 ? Bytes{0x11, 0x22, 0x33, 0x00} : Bytes{0xaa, 0xbb, 0xcc, 0x7f};
    });

    const IconPixmap opaque = icon_pixmap(rgb.get());
    EXPECT_EQ(opaque.width, 3);
    EXPECT_EQ(opaque.height, 2);
    // Pixel (1, 0) is 10, 0x80, 0xf1 and comes out as 0xff, 10, 0x80, 0xf1, the missing alpha
    // being filled in as opaque.
    EXPECT_EQ(opaque.argb, (Bytes{0xff, 0, 0x80, 0xf0, 0xff, 10, 0x80, 0xf1, 0xff, 20, 0x80, 0xf2,
                                  0xff, 1, 0x80, 0xf0, 0xff, 11, 0x80, 0xf1, 0xff, 21, 0x80, 0xf2}));

    const IconPixmap translucent = icon_pixmap(rgba.get());
    // The fully transparent pixel keeps its colour bytes.
    EXPECT_EQ(translucent.argb, (Bytes{0x00, 0x11, 0x22, 0x33, 0x7f, 0xaa, 0xbb, 0xcc}));
}

TEST(IconPixmap, VariantListsEverySizeWithItsPixels) {
    const std::vector<IconPixmap> pixmaps{{1, 1, {1, 2, 3, 4}}, {2, 1, {5, 6, 7, 8, 9, 10, 11, 12}}};
    // Sinking a floating reference makes this test the owner, so the unref below is the matching
    // release.
    GVariant* value = g_variant_ref_sink(icon_pixmap_variant(pixmaps));
    ASSERT_STREQ(g_variant_get_type_string(value), "a(iiay)");
    gchar* text = g_variant_print(value, FALSE);
    EXPECT_STREQ(text, "[(1, 1, [0x01, 0x02, 0x03, 0x04]), (2, 1, [0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c])]");
    g_free(text);
    g_variant_unref(value);

    // An empty list still has to give a valid array value, with no children.
    GVariant* none = g_variant_ref_sink(icon_pixmap_variant({}));
    EXPECT_EQ(g_variant_n_children(none), 0U);
    g_variant_unref(none);
}

}  // namespace
}  // namespace quillframe
