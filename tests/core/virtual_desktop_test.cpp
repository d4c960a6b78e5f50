/*
 * Checks how a list of monitor rectangles becomes one bounding box and how that behaves at the
 * limits of 32-bit coordinates. A table sends ordinary layouts, ignored monitors and overflowing
 * edges through compute_virtual_desktop_aabb. Separate tests pin the error for an empty list and
 * the sums of saturating_end, which adds an unsigned length to a signed start.
 */
#include "capture/virtual_desktop.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace quillframe {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
// kMin + kMaxU is exactly kMax, so a monitor starting at kMin with this width ends on the last
// coordinate without being clamped.
constexpr std::uint32_t kMaxU = std::numeric_limits<std::uint32_t>::max();

// The box runs from the smallest start to the largest end: 1280 wide at x -1280 beside 1920 wide
// at 0 spans -1280 to 1920, width 3200. An end past kMax is cut to kMax, so 100 wide at kMax - 10
// counts as 10, and a start at kMax leaves nothing.
TEST(VirtualDesktopBounds, IsTheBoxAroundEveryMonitorWithAPositiveSize) {
    const struct {
        const char* name;
        std::vector<MonitorRect> monitors;
        std::optional<VirtualDesktopBounds> expected;  // nullopt: no valid bounds
    } cases[] = {
        {"one monitor", {{0, 0, 1920, 1080}}, VirtualDesktopBounds{0, 0, 1920, 1080}},
        {"side by side, different heights",
         {{0, 0, 1920, 1080}, {1920, 0, 2560, 1440}},
         VirtualDesktopBounds{0, 0, 4480, 1440}},
        {"a monitor left of the primary moves the origin",
         {{0, 0, 1920, 1080}, {-1280, 200, 1280, 1024}},
         VirtualDesktopBounds{-1280, 0, 3200, 1224}},
        {"stacked vertically above", {{0, 0, 800, 600}, {0, -600, 800, 600}}, VirtualDesktopBounds{0, -600, 800, 1200}},
        {"a 0x0 monitor does not count",
         {{5000, 5000, 0, 0}, {10, 20, 100, 50}},
         VirtualDesktopBounds{10, 20, 100, 50}},
        {"zero width alone does not count", {{-100, -100, 0, 500}, {0, 0, 10, 10}}, VirtualDesktopBounds{0, 0, 10, 10}},
        {"zero height alone does not count",
         {{-100, -100, 500, 0}, {0, 0, 10, 10}},
         VirtualDesktopBounds{0, 0, 10, 10}},
        {"every monitor zero-sized", {{0, 0, 0, 0}, {100, 100, 0, 1080}}, std::nullopt},
        {"right edge saturates instead of wrapping",
         {{kMax - 10, 0, 100, 10}},
         VirtualDesktopBounds{kMax - 10, 0, 10, 10}},
        {"bottom edge saturates instead of wrapping",
         {{0, kMax - 5, 10, 50}},
         VirtualDesktopBounds{0, kMax - 5, 10, 5}},
        {"a monitor wholly at the largest coordinate has no area", {{kMax, 0, 10, 10}}, std::nullopt},
        {"the full signed range", {{kMin, kMin, kMaxU, kMaxU}}, VirtualDesktopBounds{kMin, kMin, kMaxU, kMaxU}},
        {"width past the signed range from the far left",
         {{kMin, 0, kMaxU, 1}, {0, 0, 1, 1}},
         VirtualDesktopBounds{kMin, 0, kMaxU, 1}},
        {"largest width from the origin saturates", {{0, 0, kMaxU, 1}}, VirtualDesktopBounds{0, 0, kMax, 1}},
    };
    for (const auto& c : cases) {
        // An ASSERT below ends the whole table, so the trace is what tells which row stopped it.
        SCOPED_TRACE(c.name);
        auto bounds = compute_virtual_desktop_aabb(c.monitors);
        if (c.expected.has_value()) {
            ASSERT_TRUE(bounds.ok()) << bounds.error();
            EXPECT_EQ(bounds.value(), *c.expected);
        } else {
            ASSERT_FALSE(bounds.ok());
            // A list whose monitors were all dropped has its own key, distinct from that of an
            // empty list.
            EXPECT_EQ(bounds.error(), "errors.capture.no_valid_monitor_bounds_for_capture");
        }
    }
}

TEST(VirtualDesktopBounds, AnEmptyMonitorListHasNoMonitorToCapture) {
    auto bounds = compute_virtual_desktop_aabb({});
    ASSERT_FALSE(bounds.ok());
    EXPECT_EQ(bounds.error(), "errors.capture.no_monitor_available_for_capture");
}

TEST(VirtualDesktopBounds, SaturatingEndClampsAtTheLargestSignedValue) {
    EXPECT_EQ(saturating_end(10, 20), 30);
    EXPECT_EQ(saturating_end(-50, 20), -30);
    EXPECT_EQ(saturating_end(kMax, 1), kMax);
    // This sum lands on kMax exactly; the next one would be 4294967296 and is clamped.
    EXPECT_EQ(saturating_end(kMin, kMaxU), kMax);
    EXPECT_EQ(saturating_end(1, kMaxU), kMax);
}

}  // namespace
}  // namespace quillframe
