// Captures from a real X server (Xvfb) with monitors defined through RandR, as
// `xrandr --setmonitor` would, and a known picture painted on the root window.
#include "capture/stitched_capture.h"
#include "commands/capture.h"
#include "commands/screen_capture_commands.h"
#include "platform/x11_screen_source.h"

#include "env_guard.h"
#include "inline_commands.h"
#include "png_reader.h"
#include "shell/shared_state.h"
#include "util/base64.h"
#include "x11_test_desktop.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace quillframe {
namespace {

using test::Rgb;
using test::XvfbDisplay;

// Red and green hold the low eight bits of x and y, and blue mixes in the higher bits, so a
// shifted or swapped tile shows up. Pixel (320, 10) gives 64, 10 and 64 + 7 = 71. Below 1024 in
// both directions no two pixels share a colour and none is black, which keeps painted areas
// distinct from uncovered ones.
Rgb pattern(int x, int y) {
    return {static_cast<std::uint8_t>(x & 0xFF), static_cast<std::uint8_t>(y & 0xFF),
            static_cast<std::uint8_t>(((x >> 8) * 64 + (y >> 8) * 16 + 7) & 0xFF)};
}

// Green is fixed at 200, a value that pattern reaches only on row 200 of a 300-row screen, so a
// stale picture cannot pass for this one.
Rgb other_pattern(int x, int y) {
    return {static_cast<std::uint8_t>((y * 3) & 0xFF), static_cast<std::uint8_t>(200),
            static_cast<std::uint8_t>(x / 3)};
}

/// Counts the pixels of `image` that differ from `expected(x, y)` by more than `tolerance` in
/// any channel or are not opaque; `expected` returns nullopt for pixels that must be black.
template <typename Expected>
int mismatches(const RgbaImage& image, Expected expected, int tolerance = 0) {
    int wrong = 0;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.row(y) + std::size_t{x} * 4;
            const std::optional<Rgb> want = expected(static_cast<int>(x), static_cast<int>(y));
            // A pixel outside every monitor is compared with black, but must still be opaque like
            // the others.
            const Rgb colour = want.value_or(Rgb{0, 0, 0});
            for (int c = 0; c < 3; ++c) {
                if (std::abs(int{p[c]} - int{colour[static_cast<std::size_t>(c)]}) > tolerance) {
                    ++wrong;
                    // One bad channel settles the colour, so the pixel is counted once for it.
                    // Alpha is counted separately, and a pixel wrong in both adds 2; the tests
                    // only compare the total with 0.
                    break;
                }
            }
            if (p[3] != 255) ++wrong;
        }
    }
    return wrong;
}

// Undoes what the capture functions return: base64 text, then PNG, then plain RGBA pixels. Bad
// base64 gives an empty image, in which mismatches would count 0, so it is the EXPECT lines here
// that make the test fail.
RgbaImage decode_payload(const std::string& payload) {
    auto bytes = base64_decode(payload);
    EXPECT_TRUE(bytes.ok());
    if (!bytes.ok()) return {};
    auto png = test::read_png(bytes.value().data(), bytes.value().size());
    EXPECT_TRUE(png.ok) << png.error;
    RgbaImage image;
    image.width = png.width;
    image.height = png.height;
    image.pixels.assign(png.rgba.begin(), png.rgba.end());
    return image;
}

// Holds one private X server per test. It is started from the test body rather than from SetUp,
// because each test chooses its own screen size, depth and shared memory setting.
class X11Capture : public testing::Test {
protected:
    void start(const std::string& screen, bool shared_memory = true) {
        server_ = XvfbDisplay::start(screen, shared_memory);
        ASSERT_NE(server_, nullptr) << "Xvfb did not start";
        // The code under test finds the server through DISPLAY, so start has to run before any
        // capture or monitor query.
        env_.set("DISPLAY", server_->name());
    }

    test::EnvGuard env_{"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"};
    std::unique_ptr<XvfbDisplay> server_;
};

TEST_F(X11Capture, TwoMonitorsAreListedAndStitchedIntoTheScreenPixelForPixel) {
    start("640x400x24");
    server_->paint(pattern);
    // The two halves meet at x 320 and fill the 640 × 400 screen, so the stitched image must equal
    // the painted picture with no black in it.
    server_->set_monitors({{"left", 0, 0, 320, 400, true}, {"right", 320, 0, 320, 400}});

    auto monitors = list_monitors();
    ASSERT_TRUE(monitors.ok()) << monitors.error();
    ASSERT_EQ(monitors.value().size(), 2U);
    EXPECT_EQ(monitors.value()[0].name, "left");
    EXPECT_EQ(monitors.value()[1].name, "right");
    // The id is copied from the result because the test cannot know it in advance; further down
    // the two ids are only required to differ.
    EXPECT_EQ(monitor_info_json(monitors.value()[0]), (Json{{"id", monitors.value()[0].id},
                                                            {"name", "left"},
                                                            {"x", 0},
                                                            {"y", 0},
                                                            {"width", 320},
                                                            {"height", 400},
                                                            {"isPrimary", true},
                                                            {"scaleFactor", 1.0}}));
    EXPECT_EQ(monitor_info_json(monitors.value()[1]), (Json{{"id", monitors.value()[1].id},
                                                            {"name", "right"},
                                                            {"x", 320},
                                                            {"y", 0},
                                                            {"width", 320},
                                                            {"height", 400},
                                                            {"isPrimary", false},
                                                            {"scaleFactor", 1.0}}));
    EXPECT_NE(monitors.value()[0].id, monitors.value()[1].id);

    auto bounds = get_virtual_desktop_bounds();
    ASSERT_TRUE(bounds.ok()) << bounds.error();
    EXPECT_EQ(bounds_json(bounds.value()), (Json{{"x", 0}, {"y", 0}, {"width", 640}, {"height", 400}}));

    auto payload = capture_full();
    ASSERT_TRUE(payload.ok()) << payload.error();
    const RgbaImage image = decode_payload(payload.value());
    ASSERT_EQ(image.width, 640U);
    ASSERT_EQ(image.height, 400U);
    // The desktop starts at (0, 0) here, so image and screen coordinates are the same.
    EXPECT_EQ(mismatches(image, [](int x, int y) { return std::optional(pattern(x, y)); }), 0);
}

TEST_F(X11Capture, ALaterCaptureSeesTheNewPicturesThroughTheReusedSession) {
    start("400x300x24");
    server_->paint(pattern);
    auto first = capture_full();
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_EQ(mismatches(decode_payload(first.value()), [](int x, int y) { return std::optional(pattern(x, y)); }), 0);

    // Only the picture changes between the captures, not the server or the screen size; a frame
    // kept from the first capture would fail the comparison below.
    server_->paint(other_pattern);
    auto second = capture_full();
    ASSERT_TRUE(second.ok()) << second.error();
    EXPECT_EQ(
        mismatches(decode_payload(second.value()), [](int x, int y) { return std::optional(other_pattern(x, y)); }), 0);
}

// Runs the commands through the table as the app's pages would name them, and feeds the text from
// capture_full unchanged into set_pending_capture.
TEST_F(X11Capture, TheCaptureCommandsPayloadGoesToThePendingSlotWithItsSize) {
    start("640x400x24");
    server_->paint(pattern);
    test::InlineScheduler scheduler;
    CommandTable table(scheduler);
    SharedState state;
    register_screen_capture_commands(table, state, scheduler);

    auto payload = test::run_command(table, "capture_full");
    ASSERT_TRUE(payload.ok()) << payload.error();
    // The request carries only the base64 text; the width and height in the reply are added by the
    // command.
    auto stored = test::run_command(table, "set_pending_capture", {{"pngBase64", payload.value()}});
    ASSERT_TRUE(stored.ok()) << stored.error();
    EXPECT_EQ(stored.value(), (Json{{"pngBase64", payload.value()}, {"width", 640}, {"height", 400}}));
    EXPECT_EQ(mismatches(decode_payload(payload.value().get<std::string>()),
                         [](int x, int y) { return std::optional(pattern(x, y)); }),
              0);
}

TEST_F(X11Capture, MonitorsReachingPastTheScreenAreGrabbedWhereTheyAreOnScreen) {
    start("640x400x24");
    server_->paint(pattern);
    // One monitor hangs off the left edge, one off the right; the screen itself is the third.
    server_->set_monitors(
        {{"main", 0, 0, 640, 400, true}, {"off-left", -100, 50, 200, 100}, {"off-right", 600, 0, 140, 80}});
    // Uses the source and the stitching directly, since capture_full returns only the picture and
    // this test needs the bounds as well.
    auto source = X11ScreenSource::open();
    ASSERT_TRUE(source.ok()) << source.error();
    auto capture = capture_stitched_desktop(source.value());
    ASSERT_TRUE(capture.ok()) << capture.error();
    // The box runs from -100 to 600 + 140 = 740, hence 840 wide, and the main monitor alone sets
    // the height of 400.
    EXPECT_EQ(capture.value().bounds, (VirtualDesktopBounds{-100, 0, 840, 400}));
    EXPECT_EQ(mismatches(capture.value().image,
                         [](int x, int y) -> std::optional<Rgb> {
                             // Image column 0 is desktop x -100. Columns 0 to 99 and 740 to 839
                             // lie beyond the screen and must be black; everything between shows
                             // the painted picture.
                             const int desktop_x = x - 100;
                             if (desktop_x < 0 || desktop_x >= 640) return std::nullopt;
                             return pattern(desktop_x, y);
                         }),
              0);
}

TEST_F(X11Capture, RegionsAreCutFromTheWholeImageAndClippedToIt) {
    start("320x200x24");
    server_->paint(pattern);

    // The negative start moves to 0 while the width stays 100, so this yields columns 0 to 99 and
    // rows 10 to 29 of the screen.
    auto region = capture_region({-50, 10, 100, 20});
    ASSERT_TRUE(region.ok()) << region.error();
    const RgbaImage image = decode_payload(region.value());
    EXPECT_EQ(image.width, 100U) << "a region starting left of the image keeps its width";
    EXPECT_EQ(image.height, 20U);
    EXPECT_EQ(mismatches(image, [](int x, int y) { return std::optional(pattern(x, y + 10)); }), 0);

    // On a 320 × 200 image only 320 - 300 = 20 columns and 200 - 190 = 10 rows remain.
    auto corner = capture_region({300, 190, 50, 50});
    ASSERT_TRUE(corner.ok()) << corner.error();
    const RgbaImage cut = decode_payload(corner.value());
    EXPECT_EQ(cut.width, 20U);
    EXPECT_EQ(cut.height, 10U);
    EXPECT_EQ(mismatches(cut, [](int x, int y) { return std::optional(pattern(x + 300, y + 190)); }), 0);

    // A region with a valid size but no overlap gets past the size check. Its width shrinks to 0
    // and the PNG step reports it.
    auto outside = capture_region({400, 0, 10, 10});
    ASSERT_FALSE(outside.ok());
    EXPECT_EQ(outside.error(), "PNG encoding failed: the image is empty (0x10)");

    // A size of zero in either direction is refused up front, with a different error from the one
    // for a region that misses the image.
    for (const RegionBounds empty : {RegionBounds{0, 0, 0, 10}, RegionBounds{0, 0, 10, 0}}) {
        auto refused = capture_region(empty);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error(), "errors.region_size_must_be_positive");
    }
}

// The server runs without the MIT-SHM extension, so the capture must fetch the pixels by an
// ordinary request, and the result has to match exactly all the same.
TEST_F(X11Capture, WithoutSharedMemoryThePlainRequestGivesTheSamePixels) {
    start("300x200x24", false);
    server_->paint(pattern);
    auto payload = capture_full();
    ASSERT_TRUE(payload.ok()) << payload.error();
    EXPECT_EQ(mismatches(decode_payload(payload.value()), [](int x, int y) { return std::optional(pattern(x, y)); }),
              0);
}

// A five-bit channel has steps of 255 / 31, about 8.2, so a value can come back roughly 4 off; the
// tolerance of 5 covers that, while an exact comparison would fail.
TEST_F(X11Capture, ASixteenBitScreenIsConvertedChannelByChannel) {
    start("256x64x16");
    server_->paint(pattern);
    auto payload = capture_full();
    ASSERT_TRUE(payload.ok()) << payload.error();
    const RgbaImage image = decode_payload(payload.value());
    ASSERT_EQ(image.width, 256U);
    // Five or six bits per channel: each value comes back within half a step of what was painted.
    EXPECT_EQ(mismatches(
                  image, [](int x, int y) { return std::optional(pattern(x, y)); }, 5),
              0);
}

// No server is started. An unset variable and a display that does not answer have different
// messages, and the second one quotes the name.
TEST_F(X11Capture, AnUnreachableDisplayIsReportedInPlainWords) {
    env_.set("DISPLAY", std::nullopt);
    auto unset = list_monitors();
    ASSERT_FALSE(unset.ok());
    EXPECT_EQ(unset.error(), "Could not open the X display: DISPLAY is not set");

    env_.set("DISPLAY", ":987");
    auto missing = capture_full();
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "Could not open the X display \":987\"");
}

// 192 / 96 gives 2 and 120 / 96 gives 1.25, with a tab or a space after the colon. A missing,
// non-numeric or zero value falls back to 1.
TEST(X11Resources, TheScaleFactorIsXftDpiOverNinetySix) {
    EXPECT_FLOAT_EQ(scale_factor_from_resources(""), 1.0F);
    EXPECT_FLOAT_EQ(scale_factor_from_resources("Xft.antialias:\t1\nXft.dpi:\t192\n"), 2.0F);
    EXPECT_FLOAT_EQ(scale_factor_from_resources("Xft.dpi: 120"), 1.25F);
    EXPECT_FLOAT_EQ(scale_factor_from_resources("Xft.dpi:\tlarge\n"), 1.0F);
    EXPECT_FLOAT_EQ(scale_factor_from_resources("Xft.dpi:\t0\n"), 1.0F);
    // 144 would give 1.5, but the key has to be Xft.dpi itself, so the line with a leading
    // asterisk is ignored.
    EXPECT_FLOAT_EQ(scale_factor_from_resources("*Xft.dpi:\t144\n"), 1.0F);
}

}  // namespace
}  // namespace quillframe
