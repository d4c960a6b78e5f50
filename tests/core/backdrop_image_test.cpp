#include "imaging/backdrop_image.h"

#include "capture_test_files.h"
#include "commands/pending_capture.h"
#include "inline_commands.h"
#include "shell/backdrop_layer.h"
#include "shell/shared_state.h"

#include <cairo.h>
#include <gtest/gtest.h>

namespace quillframe {
namespace {

RgbaImage filled(std::uint32_t width, std::uint32_t height, const std::vector<std::array<std::uint8_t, 4>>& colours) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(rgba_byte_size(width, height));
    for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
        const auto& colour = colours[i % colours.size()];
        std::copy(colour.begin(), colour.end(), image.pixels.begin() + static_cast<std::ptrdiff_t>(i * 4));
    }
    return image;
}

std::uint32_t rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

TEST(BackdropImage, DarkensEveryPixelAsTheOverlaysBlackLayerDoes) {
    // Four pixels in a row: opaque colours, and a half-covered one shown over black first.
    auto backdrop = make_dimmed_backdrop(
        filled(4, 1, {{255, 255, 255, 255}, {200, 100, 0, 255}, {0, 0, 0, 255}, {255, 128, 2, 128}}));
    ASSERT_NE(backdrop, nullptr);
    ASSERT_EQ(backdrop->width, 4U);
    // 255 × (255 − 0x73) / 255 = 140: the white of the desktop under 45 % black.
    EXPECT_EQ(backdrop->pixel(0, 0), rgb(140, 140, 140));
    EXPECT_EQ(backdrop->pixel(1, 0), rgb(110, 55, 0));
    EXPECT_EQ(backdrop->pixel(2, 0), rgb(0, 0, 0));
    EXPECT_EQ(backdrop->pixel(3, 0), rgb(70, 35, 1));
    EXPECT_EQ(dim_channel(255, 0), 255) << "no dimming leaves the value";
}

TEST(BackdropImage, AnEmptyOrShortImageHasNone) {
    EXPECT_EQ(make_dimmed_backdrop(RgbaImage{}), nullptr);
    RgbaImage short_of_pixels = filled(2, 2, {{1, 2, 3, 255}});
    short_of_pixels.height = 3;
    EXPECT_EQ(make_dimmed_backdrop(std::move(short_of_pixels)), nullptr);
}

/// Paints into a fresh RGB24 surface of `width` × `height` and reads one pixel back.
class PaintedSurface {
public:
    PaintedSurface(const BackdropImage* backdrop, int width, int height)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)) {
        cairo_t* cr = cairo_create(surface_);
        cairo_set_source_rgb(cr, 1, 0, 1);  // a colour the backdrop never has
        cairo_paint(cr);
        paint_backdrop(cr, backdrop, width, height);
        cairo_destroy(cr);
        cairo_surface_flush(surface_);
    }
    ~PaintedSurface() { cairo_surface_destroy(surface_); }
    PaintedSurface(const PaintedSurface&) = delete;
    PaintedSurface& operator=(const PaintedSurface&) = delete;

    [[nodiscard]] std::uint32_t at(int x, int y) const {
        const auto* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        std::uint32_t word = 0;
        std::memcpy(&word, row + x * 4, sizeof word);
        return word & 0x00ffffffU;
    }

private:
    cairo_surface_t* surface_;
};

TEST(BackdropLayer, StretchesThePictureOverTheWholeWindowOrPaintsBlack) {
    // Left half red, right half blue, painted at twice its size (a scale-2 monitor) and 1:1.
    RgbaImage image = filled(2, 1, {{255, 0, 0, 255}, {0, 0, 255, 255}});
    auto backdrop = make_dimmed_backdrop(std::move(image));
    const std::uint32_t red = rgb(140, 0, 0);
    const std::uint32_t blue = rgb(0, 0, 140);
    PaintedSurface doubled(backdrop.get(), 4, 2);
    EXPECT_EQ(doubled.at(0, 0), red);
    EXPECT_EQ(doubled.at(1, 1), red);
    EXPECT_EQ(doubled.at(2, 0), blue);
    EXPECT_EQ(doubled.at(3, 1), blue);
    PaintedSurface same(backdrop.get(), 2, 1);
    EXPECT_EQ(same.at(0, 0), red);
    EXPECT_EQ(same.at(1, 0), blue);
    PaintedSurface none(nullptr, 3, 3);
    EXPECT_EQ(none.at(1, 1), 0U) << "without a capture the window is black, as the page's container is";
}

TEST(PendingBackdrop, FollowsThePayloadInTheSlot) {
    test::InlineScheduler scheduler;
    CommandTable table(scheduler);
    SharedState state;
    register_pending_capture_commands(table, state, scheduler);
    auto slot = state.get<PendingCapture>();
    auto memo = state.get<OwnCaptureMemo>();

    // A payload from elsewhere is decoded; its picture is kept ready to paint.
    const std::string other = encode_png_base64(filled(3, 2, {{255, 255, 255, 255}})).value();
    ASSERT_TRUE(test::run_command(table, "set_pending_capture", {{"pngBase64", other}}).ok());
    auto decoded = pending_backdrop(*slot);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->width, 3U);
    EXPECT_EQ(decoded->pixel(2, 1), rgb(140, 140, 140));

    // A failed hand-off keeps the picture with the payload it belongs to.
    EXPECT_FALSE(test::run_command(table, "set_pending_capture", {{"pngBase64", "bm90IGFuIGltYWdl"}}).ok());
    EXPECT_EQ(pending_backdrop(*slot), decoded);

    // The core's own capture brings the picture it kept when it encoded the payload.
    const std::string own = "b3du";
    auto own_picture = make_dimmed_backdrop(filled(5, 4, {{0, 255, 0, 255}}));
    remember_own_capture(*memo, {own, 5, 4}, own_picture);
    ASSERT_TRUE(test::run_command(table, "set_pending_capture", {{"pngBase64", own}}).ok());
    EXPECT_EQ(pending_backdrop(*slot), own_picture);

    ASSERT_TRUE(test::run_command(table, "clear_pending_capture").ok());
    EXPECT_EQ(pending_backdrop(*slot), nullptr) << "the picture goes with the payload";
}

}  // namespace
}  // namespace quillframe
