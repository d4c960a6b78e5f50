/*
 * Follows images from encoded bytes to stored pixbufs and back to plain RGBA, first through
 * ImageResources itself and then through the plugin:image commands. The test images carry values
 * computed from the pixel's position, so a swapped channel, a shifted row or a changed alpha shows
 * up in the comparison. An image is known by the id that storing it returns, and that id serves
 * for later reads until it is dropped.
 */
#include "shell/image_resources.h"

#include "imaging/image_decoder.h"
#include "imaging/pixbuf_rgba.h"
#include "inline_commands.h"
#include "util/base64.h"

#include <gtest/gtest.h>

namespace quillframe {
namespace {

// Copies the pixels into a plain vector so that a whole image can be compared with a list of
// expected bytes.
std::vector<std::uint8_t> pixels_of(const RgbaImage& image) {
    return {image.pixels.begin(), image.pixels.end()};
}

/// A small image with a distinct value in every channel, encoded by the pixbuf library.
std::vector<std::uint8_t> encoded_image(int width, int height, bool alpha, const char* format = "png") {
    GObjectPtr<GdkPixbuf> image(gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, width, height));
    const int channels = gdk_pixbuf_get_n_channels(image.get());
    const int stride = gdk_pixbuf_get_rowstride(image.get());
    guint8* pixels = gdk_pixbuf_get_pixels(image.get());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows are found by the stride, which may include padding, and the offsets are widened
            // before they are multiplied.
            guint8* pixel =
                pixels + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(x) * channels;
            // Pixel (2, 1) becomes 21, 102, 201, and 53 for alpha if there is one. Images must
            // stay small, since values above 255 would wrap and no longer be distinct.
            pixel[0] = static_cast<guint8>(10 * x + y);
            pixel[1] = static_cast<guint8>(100 + x);
            pixel[2] = static_cast<guint8>(200 + y);
            if (alpha) pixel[3] = static_cast<guint8>(50 + x + y);
        }
    }
    gchar* buffer = nullptr;
    gsize size = 0;
    gdk_pixbuf_save_to_buffer(image.get(), &buffer, &size, format, nullptr, nullptr);
    // The bytes are copied before g_free releases the buffer that GdkPixbuf allocated. Exact
    // comparisons need a lossless format such as the default PNG.
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    g_free(buffer);
    return bytes;
}

TEST(ImageResources, DecodesAndGivesTightRgbaRowsWithAlphaAdded) {
    ImageResources images;
    // Width 3 with 3 channels makes rows of 9 bytes that the pixbuf pads to 12.
    auto id = images.add_encoded(encoded_image(3, 2, false));
    ASSERT_TRUE(id.ok()) << id.error();
    auto image = images.get(id.value());
    ASSERT_TRUE(image);
    EXPECT_EQ(image_size(image.get()).width, 3);
    EXPECT_EQ(image_size(image.get()).height, 2);
    // The rows follow each other directly, 12 bytes each, so padding carried over from the pixbuf
    // would shift row 1.
    const std::vector<std::uint8_t> expected = {
        0, 100, 200, 255, 10, 101, 200, 255, 20, 102, 200, 255,  // row 0
        1, 100, 201, 255, 11, 101, 201, 255, 21, 102, 201, 255,  // row 1
    };
    auto rgba = pixbuf_to_rgba(image.get());
    ASSERT_TRUE(rgba.ok()) << rgba.error();
    EXPECT_EQ(pixels_of(rgba.value()), expected);
}

TEST(ImageResources, KeepsAlphaAsStored) {
    ImageResources images;
    auto id = images.add_encoded(encoded_image(2, 1, true));
    ASSERT_TRUE(id.ok());
    auto rgba = pixbuf_to_rgba(images.get(id.value()).get());
    ASSERT_TRUE(rgba.ok()) << rgba.error();
    // The colours come back unchanged beside alpha values of 50 and 51, so they are not multiplied
    // by alpha.
    EXPECT_EQ(pixels_of(rgba.value()), (std::vector<std::uint8_t>{0, 100, 200, 50, 10, 101, 200, 51}));
}

TEST(ImageResources, RefusesBytesThatAreNoImage) {
    ImageResources images;
    EXPECT_FALSE(images.add_encoded({}).ok());
    const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_FALSE(images.add_encoded(text).ok());
    auto truncated = encoded_image(4, 4, true);
    // Half a PNG still starts with a valid signature and header, so this reaches a failure later
    // than the plain text does.
    truncated.resize(truncated.size() / 2);
    EXPECT_FALSE(images.add_encoded(truncated).ok());
    // None of the failed attempts may leave an entry behind.
    EXPECT_EQ(images.count(), 0u);
}

TEST(ImageServices, RoundTripThroughTheCommandsAndFreeOnDrop) {
    test::InlineScheduler scheduler;
    CommandTable table(scheduler);
    ImageResources images;
    register_image_services(table, images);

    auto rid =
        test::run_command(table, "plugin:image|from_bytes", {{"bytes", base64_encode(encoded_image(2, 1, true))}});
    ASSERT_TRUE(rid.ok()) << rid.error();
    auto size = test::run_command(table, "plugin:image|size", {{"rid", rid.value()}});
    ASSERT_TRUE(size.ok());
    EXPECT_EQ(size.value(), (Json{{"width", 2}, {"height", 1}}));
    // The page gets the pixels back as a PNG payload, which decodes to exactly what was stored.
    auto png = test::run_command(table, "plugin:image|png", {{"rid", rid.value()}});
    ASSERT_TRUE(png.ok()) << png.error();
    // The reply is JSON text holding the PNG in base64, so it is decoded twice: first to file
    // bytes, then to pixels.
    auto bytes = base64_decode(png.value().get<std::string>());
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    auto decoded = decode_image(bytes.value());
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded.value().width, 2u);
    EXPECT_EQ(decoded.value().height, 1u);
    EXPECT_EQ(pixels_of(decoded.value()), (std::vector<std::uint8_t>{0, 100, 200, 50, 10, 101, 200, 51}));

    ASSERT_TRUE(test::run_command(table, "plugin:image|drop", {{"rid", rid.value()}}).ok());
    EXPECT_EQ(images.count(), 0u);
    // The id is not valid any more after the drop, so asking for the size must fail and name it.
    auto gone = test::run_command(table, "plugin:image|size", {{"rid", rid.value()}});
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.error(), "Unknown image resource " + rid.value().dump());
    // Dropping the same id again still succeeds, so callers may release an image twice.
    EXPECT_TRUE(test::run_command(table, "plugin:image|drop", {{"rid", rid.value()}}).ok());
}

TEST(ImageServices, ExplainsBadArguments) {
    test::InlineScheduler scheduler;
    CommandTable table(scheduler);
    ImageResources images;
    register_image_services(table, images);
    // The symbol 64 in the message is the character code of "@", found at the very first position.
    EXPECT_EQ(test::run_command(table, "plugin:image|from_bytes", {{"bytes", "@@@@"}}).error(),
              "Invalid image bytes: Invalid symbol 64, offset 0.");
    // This is valid base64, so the refusal has to come from the image check rather than from the
    // decoding of the text.
    EXPECT_FALSE(test::run_command(table, "plugin:image|from_bytes",
                                   {{"bytes", base64_encode(std::vector<std::uint8_t>{1, 2, 3})}})
                     .ok());
    EXPECT_EQ(test::run_command(table, "plugin:image|png", {{"rid", -1}}).error(), "Unknown image resource -1");
    // A string is refused even if it spells a number; it is not converted. The -1 above has the
    // right type and fails only at the lookup.
    EXPECT_EQ(test::run_command(table, "plugin:image|size", {{"rid", "1"}}).error(),
              "invalid args `rid` for command `plugin:image|size`: expected an integer, found a string");
    EXPECT_EQ(images.count(), 0u);
}

}  // namespace
}  // namespace quillframe
