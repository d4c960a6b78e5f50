// capture_into_overlay against a real X server (Xvfb): the overlay is asked to open over the
// desktop with the frozen picture already in the pending slot, before the PNG has been encoded.
#include "commands/overlay_capture.h"

#include "commands/pending_capture.h"
#include "commands/screen_capture_commands.h"
#include "env_guard.h"
#include "imaging/backdrop_image.h"
#include "inline_commands.h"
#include "png_reader.h"
#include "shell/capture_overlay_window.h"
#include "shell/shared_state.h"
#include "util/base64.h"
#include "x11_test_desktop.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quillframe {
namespace {

using test::Rgb;

// Gives each pixel of the 640x400 screen its own colour, so a shifted picture cannot match by
// chance. Red and green hold the low 8 bits of x and y, and blue holds the rest: (320, 77) gives
// 64, 77 and 64 + 0 + 7 = 71.
Rgb pattern(int x, int y) {
    return {static_cast<std::uint8_t>(x & 0xFF), static_cast<std::uint8_t>(y & 0xFF),
            static_cast<std::uint8_t>(((x >> 8) * 64 + (y >> 8) * 16 + 7) & 0xFF)};
}

// Packs the dimmed channels as 0xRRGGBB with the top byte zero, the form BackdropImage::pixel is
// compared in.
std::uint32_t dimmed(const Rgb& colour) {
    return (std::uint32_t{dim_channel(colour[0], kOverlayDimAlpha)} << 16) |
           (std::uint32_t{dim_channel(colour[1], kOverlayDimAlpha)} << 8) | dim_channel(colour[2], kOverlayDimAlpha);
}

// Registers the real capture commands on one table and one shared state, with the window code
// replaced by open and a close counter. What open sees at the moment it is called is recorded, and
// the tests check it after the command has replied.
class OverlayCapture : public testing::Test {
protected:
    void SetUp() override {
        server_ = test::XvfbDisplay::start("640x400x24");
        // A fatal failure in SetUp also skips the test body, which would otherwise use a null
        // server.
        ASSERT_NE(server_, nullptr) << "Xvfb did not start";
        env_.set("DISPLAY", server_->name());
        env_.set("WAYLAND_DISPLAY", std::nullopt);
        env_.set("XDG_SESSION_TYPE", "x11");
        server_->paint(pattern);
        register_screen_capture_commands(table_, state_, scheduler_);
        register_overlay_capture_command(
            table_, state_, scheduler_,
            OverlayWindowControl{
                .open = [this](const VirtualDesktopBounds& desktop, const BackdropImage&) { return open(desktop); },
                .close = [this] { ++closed_; },
            });
        // The same slot the commands use, fetched from the shared state, so the tests can look
        // into it and fill it directly.
        slot_ = state_.get<PendingCapture>();
    }

    /// What the shell's window code is asked; `open_result` is its answer.
    bool open(const VirtualDesktopBounds& desktop) {
        opened_.push_back(desktop);
        // Read from the slot rather than from the argument, since the picture must already be
        // stored there when the window opens.
        backdrop_at_open_ = pending_backdrop(*slot_);
        // The overlay's page asks for the capture as soon as its window is handed out.
        table_.dispatch(CommandCall{"get_pending_capture", Json::object(), "capture-overlay"},
                        [this](Result<Json> reply) { page_answer_ = reply.value(); });
        // Still false if the request was left waiting; the callback then fills page_answer_ later,
        // once the capture is complete.
        answered_before_open_returned_ = page_answer_.has_value();
        return open_result_;
    }

    test::EnvGuard env_{"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"};
    std::unique_ptr<test::XvfbDisplay> server_;
    test::InlineScheduler scheduler_;
    // Built from scheduler_, which therefore has to be declared first.
    CommandTable table_{scheduler_};
    SharedState state_;
    std::shared_ptr<PendingCapture> slot_;
    bool open_result_ = true;
    std::vector<VirtualDesktopBounds> opened_;
    std::shared_ptr<const BackdropImage> backdrop_at_open_;
    std::optional<Json> page_answer_;
    bool answered_before_open_returned_ = false;
    int closed_ = 0;
};

TEST_F(OverlayCapture, OpensOverTheWholeDesktopWithTheDimmedPictureBeforeThePngIsIn) {
    // A monitor reaching left of the screen gives the desktop a negative offset.
    server_->set_monitors({{"main", 0, 0, 640, 400, true}, {"off-left", -100, 50, 200, 100}});

    auto reply = test::run_command(table_, "capture_into_overlay");

    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_EQ(reply.value(), (Json{{"width", 740}, {"height", 400}, {"overlayShown", true}}));
    // The monitors span x from -100 to 640 and y from 0 to 400, hence an origin of -100, 0 and a
    // size of 740 by 400.
    EXPECT_EQ(opened_, (std::vector<VirtualDesktopBounds>{{-100, 0, 740, 400}}));
    ASSERT_NE(backdrop_at_open_, nullptr) << "the picture is ready to paint when the window opens";
    for (const auto& [x, y] : {std::pair{100, 0}, {420, 77}, {739, 399}, {300, 250}}) {
        // Picture coordinates start at the desktop's left edge, so picture x 420 is screen x 320.
        EXPECT_EQ(backdrop_at_open_->pixel(x, y), dimmed(pattern(x - 100, y))) << x << ", " << y;
    }
    // Picture (50, 10) is screen (-50, 10): left of the main monitor and above the other one,
    // which starts at y 50.
    EXPECT_EQ(backdrop_at_open_->pixel(50, 10), 0U) << "no monitor shows that corner: black";
    EXPECT_FALSE(answered_before_open_returned_) << "the page waits while the PNG is encoded";

    ASSERT_TRUE(page_answer_.has_value());
    EXPECT_EQ((*page_answer_)["width"], 740);
    EXPECT_EQ((*page_answer_)["height"], 400);
    auto bytes = base64_decode((*page_answer_)["pngBase64"].get<std::string>());
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    auto png = test::read_png(bytes.value().data(), bytes.value().size());
    ASSERT_TRUE(png.ok) << png.error;
    ASSERT_EQ(png.width, 740U);
    // Four bytes per pixel, row by row: (77 * 740 + 420) * 4 = 229600. The PNG must hold the
    // original colour here, while the backdrop holds the dimmed one.
    const std::size_t at = (std::size_t{77} * 740 + 420) * 4;
    const Rgb expected = pattern(320, 77);
    EXPECT_EQ((Rgb{png.rgba[at], png.rgba[at + 1], png.rgba[at + 2]}), expected);
    // Reading the capture does not use it up: a second request gets the same answer.
    EXPECT_EQ(test::run_command(table_, "get_pending_capture").value(), *page_answer_);
    EXPECT_EQ(closed_, 0);
}

TEST_F(OverlayCapture, AWindowThatCannotOpenLeavesTheOverlayToThePageWithTheCaptureStored) {
    open_result_ = false;

    auto reply = test::run_command(table_, "capture_into_overlay");

    ASSERT_TRUE(reply.ok()) << reply.error();
    // A window that fails to open is no error for the command; only overlayShown tells the page to
    // show the overlay itself.
    EXPECT_EQ(reply.value(), (Json{{"width", 640}, {"height", 400}, {"overlayShown", false}}));
    EXPECT_EQ(opened_.size(), 1U);
    EXPECT_EQ(test::run_command(table_, "get_pending_capture").value()["width"], 640);
}

TEST_F(OverlayCapture, AFailedGrabOpensNothingAndKeepsTheSlotAsItWas) {
    // Puts a recognisable capture in the slot, so the last check can tell an untouched slot from
    // one that was cleared or overwritten.
    ASSERT_TRUE(set_pending_capture(*slot_, {"earlier", 1, 1}).ok());
    env_.set("DISPLAY", ":987");

    auto reply = test::run_command(table_, "capture_into_overlay");

    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), "Could not open the X display \":987\"");
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(test::run_command(table_, "get_pending_capture").value()["pngBase64"], "earlier");
}

TEST(OverlayWindowRect, IsTheDesktopInLogicalPixelsAtLeastOnePixelWide) {
    // Halves round away from zero: at scale 2, x -1921 becomes -961 and y 3 becomes 2. The last
    // row shows that a scale of 0 is tolerated and that an empty desktop still gives a 1 by 1
    // window.
    const struct {
        VirtualDesktopBounds desktop;
        int scale;
        OverlayRect rect;
    } cases[] = {
        {{0, 0, 1920, 1080}, 1, {0, 0, 1920, 1080}},
        {{0, 0, 3840, 2160}, 2, {0, 0, 1920, 1080}},
        {{-1920, 0, 4480, 1440}, 1, {-1920, 0, 4480, 1440}},
        {{-1921, 3, 3, 1}, 2, {-961, 2, 2, 1}},
        {{0, 0, 0, 0}, 0, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        const OverlayRect rect = logical_overlay_rect(c.desktop, c.scale);
        EXPECT_EQ((std::array{rect.x, rect.y, rect.width, rect.height}),
                  (std::array{c.rect.x, c.rect.y, c.rect.width, c.rect.height}))
            << c.desktop.x << "," << c.desktop.y << " " << c.desktop.width << "x" << c.desktop.height << " @"
            << c.scale;
    }
}

}  // namespace
}  // namespace quillframe
