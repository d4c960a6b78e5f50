/*
 * Checks how the grabs of several monitors become one desktop image. FakeSource reports monitors
 * of a chosen position, size and colour and hands out solid images for them;
 * capture_stitched_desktop() takes the bounds from the reported geometry and pastes each grab at
 * its place. The tests then read single pixels at the edges, where an offset wrong by one would
 * show. The last test makes the source fail and checks the error text and where the capture
 * stopped.
 */
#include "capture/stitched_capture.h"

#include "env_guard.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace quillframe {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

/// A screen source with fixed monitors whose grabs are solid images of a chosen colour and size.
class FakeSource final : public ScreenSource {
public:
    // Reported geometry and grabbed image are set apart, so a test can let them disagree.
    struct Monitor {
        MonitorRect rect;
        Rgba colour;
        std::uint32_t image_width;  // the grabbed image may differ from the reported geometry
        std::uint32_t image_height;
        PixelLayout layout = PixelLayout::Rgba;
    };

    explicit FakeSource(std::vector<Monitor> monitors) : monitors_(std::move(monitors)) {}

    // The id of a monitor is its index in the list, which grab() uses to find it again. The first
    // one is reported as primary, and all have scale 1.
    Result<std::vector<MonitorInfo>> monitors() override {
        if (!enumerate_error.empty()) return fail(enumerate_error);
        std::vector<MonitorInfo> infos;
        for (std::size_t i = 0; i < monitors_.size(); ++i) {
            infos.push_back(MonitorInfo{static_cast<std::uint32_t>(i), "fake-" + std::to_string(i), monitors_[i].rect,
                                        i == 0, 1.0F});
        }
        return infos;
    }

    Result<PixelView> grab(const MonitorInfo& info) override {
        // Noted before the failure check, so a failed grab is listed too.
        grabbed.push_back(info.name);
        // An empty grab_error_for matches no monitor, since all names start with "fake-".
        if (info.name == grab_error_for) return fail(grab_error);
        const Monitor& m = monitors_[info.id];
        // The returned view points into this buffer, so it holds until the same monitor is grabbed
        // again or the source goes away. One buffer per id keeps earlier views intact while other
        // monitors are grabbed.
        auto& pixels = buffers_[info.id];
        pixels.clear();
        for (std::uint32_t i = 0; i < m.image_width * m.image_height; ++i) {
            if (m.layout == PixelLayout::Bgrx) {
                // The fourth byte is 0 on purpose: code that took it for alpha would paste a fully
                // transparent image.
                pixels.insert(pixels.end(), {m.colour[2], m.colour[1], m.colour[0], 0});
            } else {
                pixels.insert(pixels.end(), m.colour.begin(), m.colour.end());
            }
        }
        // Rows follow each other without padding, so the stride is four bytes times the width.
        return PixelView{m.image_width, m.image_height, std::size_t{m.image_width} * 4, m.layout, pixels.data(),
                         m.rect.x,      m.rect.y};
    }

    std::vector<std::string> grabbed;
    // With a text here monitors() fails with it; empty means success.
    std::string enumerate_error;
    std::string grab_error_for;
    std::string grab_error;

private:
    std::vector<Monitor> monitors_;
    std::map<std::uint32_t, std::vector<std::uint8_t>> buffers_;
};

Rgba pixel_at(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
    // Four bytes per pixel; x and y must lie inside the image, as nothing checks them here.
    const std::uint8_t* p = image.row(y) + std::size_t{x} * 4;
    return {p[0], p[1], p[2], p[3]};
}

// The canvas where no monitor lies: opaque black, not transparent.
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

TEST(StitchedCapture, SideBySideMonitorsLeaveABlackBandBelowTheShorterOne) {
    // The width is 1920 + 2560 = 4480 and the height the larger of 1080 and 1440. That leaves rows
    // 1080 to 1439 uncovered in the first 1920 columns.
    FakeSource source({{{0, 0, 1920, 1080}, kRed, 1920, 1080}, {{1920, 0, 2560, 1440}, kGreen, 2560, 1440}});
    auto capture = capture_stitched_desktop(source);
    ASSERT_TRUE(capture.ok()) << capture.error();
    const RgbaImage& image = capture.value().image;
    EXPECT_EQ(capture.value().bounds, (VirtualDesktopBounds{0, 0, 4480, 1440}));
    ASSERT_EQ(image.width, 4480U);
    ASSERT_EQ(image.height, 1440U);
    EXPECT_EQ(pixel_at(image, 0, 0), kRed);
    EXPECT_EQ(pixel_at(image, 1919, 1079), kRed);
    EXPECT_EQ(pixel_at(image, 0, 1080), kBlack);
    EXPECT_EQ(pixel_at(image, 1919, 1439), kBlack);
    EXPECT_EQ(pixel_at(image, 1920, 0), kGreen);
    EXPECT_EQ(pixel_at(image, 4479, 1439), kGreen);
}

TEST(StitchedCapture, AMonitorLeftOfThePrimaryIsTheImagesLeftEdge) {
    // The bounds run from x = -20 to 40, hence a width of 60. Desktop x = -20 becomes image column
    // 0, so blue fills columns 0 to 19 in rows 10 to 19, and red starts at column 20.
    FakeSource source({{{0, 0, 40, 30}, kRed, 40, 30}, {{-20, 10, 20, 10}, kBlue, 20, 10}});
    auto capture = capture_stitched_desktop(source);
    ASSERT_TRUE(capture.ok()) << capture.error();
    EXPECT_EQ(capture.value().bounds, (VirtualDesktopBounds{-20, 0, 60, 30}));
    const RgbaImage& image = capture.value().image;
    EXPECT_EQ(pixel_at(image, 0, 10), kBlue);
    EXPECT_EQ(pixel_at(image, 19, 19), kBlue);
    EXPECT_EQ(pixel_at(image, 0, 9), kBlack);
    EXPECT_EQ(pixel_at(image, 0, 20), kBlack);
    EXPECT_EQ(pixel_at(image, 20, 0), kRed);
    EXPECT_EQ(pixel_at(image, 59, 29), kRed);
}

TEST(StitchedCapture, AZeroSizedMonitorIsGrabbedButAddsNothingToTheBounds) {
    // If the empty monitor counted, its corner at 500, 500 would stretch the bounds from 8 to 500
    // pixels each way.
    FakeSource source({{{500, 500, 0, 0}, kGreen, 0, 0}, {{0, 0, 8, 8}, kRed, 8, 8}});
    auto capture = capture_stitched_desktop(source);
    ASSERT_TRUE(capture.ok()) << capture.error();
    EXPECT_EQ(capture.value().bounds, (VirtualDesktopBounds{0, 0, 8, 8}));
    EXPECT_EQ(source.grabbed, (std::vector<std::string>{"fake-0", "fake-1"}));
    EXPECT_EQ(pixel_at(capture.value().image, 7, 7), kRed);
}

TEST(StitchedCapture, LaterMonitorsWinAndTranslucentOnesBlendOverWhatIsBelow) {
    // Alpha 128 of 255 is about one half. Over red, green becomes 255 * 128 / 255 + 0 = 128 while
    // red stays 255, which gives 255, 128, 128.
    const Rgba half_white{255, 255, 255, 128};
    FakeSource source(
        {{{0, 0, 10, 10}, kRed, 10, 10}, {{5, 0, 10, 10}, kBlue, 10, 10}, {{0, 5, 20, 5}, half_white, 20, 5}});
    auto capture = capture_stitched_desktop(source);
    ASSERT_TRUE(capture.ok()) << capture.error();
    const RgbaImage& image = capture.value().image;
    EXPECT_EQ(pixel_at(image, 4, 0), kRed);
    EXPECT_EQ(pixel_at(image, 5, 0), kBlue);  // the second monitor covers the first
    // 50 % white over red, over blue and over the black canvas; the result stays opaque.
    EXPECT_EQ(pixel_at(image, 0, 5), (Rgba{255, 128, 128, 255}));
    // Column 10 lies under the blue monitor only, which spans columns 5 to 14; column 19 lies
    // beyond both solid ones, so the white blends with the bare canvas.
    EXPECT_EQ(pixel_at(image, 10, 9), (Rgba{128, 128, 255, 255}));
    EXPECT_EQ(pixel_at(image, 19, 9), (Rgba{128, 128, 128, 255}));
}

TEST(StitchedCapture, ImagesArePastedAtTheirOwnSizeAndClippedAtTheCanvasEdge) {
    // The second grab is larger than its reported geometry (a scaled monitor), and the first
    // smaller: neither is scaled, and the canvas follows the geometries only.
    FakeSource source({{{0, 0, 10, 10}, kRed, 6, 6}, {{10, 0, 10, 10}, kGreen, 30, 30, PixelLayout::Bgrx}});
    auto capture = capture_stitched_desktop(source);
    ASSERT_TRUE(capture.ok()) << capture.error();
    const RgbaImage& image = capture.value().image;
    // The size is 20 by 10 from the two geometries, although the second grab is 30 by 30.
    ASSERT_EQ(image.width, 20U);
    ASSERT_EQ(image.height, 10U);
    // The 6 by 6 grab ends at column and row 5. The rest of its 10 by 10 area stays black, since
    // nothing is stretched to fill it.
    EXPECT_EQ(pixel_at(image, 5, 5), kRed);
    EXPECT_EQ(pixel_at(image, 6, 6), kBlack);
    EXPECT_EQ(pixel_at(image, 9, 0), kBlack);
    EXPECT_EQ(pixel_at(image, 10, 0), kGreen);  // BGRX grabs become opaque RGBA
    EXPECT_EQ(pixel_at(image, 19, 9), kGreen);
}

TEST(StitchedCapture, FailuresStopTheCaptureWithTheMappedLibraryText) {
    // The error mapping depends on the session type, so the test runs under a guard for the
    // variables that tell it.
    test::EnvGuard env{"WAYLAND_DISPLAY", "XDG_SESSION_TYPE"};
    {
        // No monitors at all and monitors without any area give different errors; the next block
        // has one of width 0.
        FakeSource source({});
        auto capture = capture_stitched_desktop(source);
        ASSERT_FALSE(capture.ok());
        EXPECT_EQ(capture.error(), "errors.capture.no_monitor_available_for_capture");
    }
    {
        FakeSource source({{{0, 0, 0, 10}, kRed, 0, 10}});
        auto capture = capture_stitched_desktop(source);
        ASSERT_FALSE(capture.ok());
        EXPECT_EQ(capture.error(), "errors.capture.no_valid_monitor_bounds_for_capture");
    }
    {
        FakeSource source({{{0, 0, 4, 4}, kRed, 4, 4}, {{4, 0, 4, 4}, kRed, 4, 4}, {{8, 0, 4, 4}, kRed, 4, 4}});
        source.grab_error_for = "fake-1";
        source.grab_error = "Screenshot failed: the output went away";
        auto capture = capture_stitched_desktop(source);
        ASSERT_FALSE(capture.ok());
        EXPECT_EQ(capture.error(), "Screenshot failed: the output went away");  // X11: unchanged
        // The third monitor is missing from the list: the first failure ends the capture.
        EXPECT_EQ(source.grabbed, (std::vector<std::string>{"fake-0", "fake-1"}));
    }
    // Set only after the blocks above, which expect the text to pass through unchanged.
    env.set("XDG_SESSION_TYPE", "wayland");
    {
        FakeSource source({{{0, 0, 4, 4}, kRed, 4, 4}});
        source.enumerate_error = "Screenshot failed";
        // Asking for the bounds alone also enumerates the monitors, so it fails with the same
        // mapping.
        auto bounds = virtual_desktop_bounds(source);
        ASSERT_FALSE(bounds.ok());
        EXPECT_EQ(bounds.error(), "wayland_screenshot_denied");
    }
}

}  // namespace
}  // namespace quillframe
