#include "shell/window_services.h"

#include <gtest/gtest.h>

namespace quillframe {
namespace {

TEST(MonitorJson, ReportsPositionAndSizeInPhysicalPixels) {
    const struct {
        MonitorGeometry logical;
        Json expected;
    } cases[] = {
        {{"DP-1", 0, 0, 1920, 1080, 1, true},
         {{"name", "DP-1"},
          {"x", 0},
          {"y", 0},
          {"width", 1920},
          {"height", 1080},
          {"scaleFactor", 1},
          {"isPrimary", true}}},
        // A HiDPI monitor to the left of the primary: GDK reports 1920 × 1080 application pixels at scale 2.
        {{"eDP-1", -1920, 0, 1920, 1080, 2, false},
         {{"name", "eDP-1"},
          {"x", -3840},
          {"y", 0},
          {"width", 3840},
          {"height", 2160},
          {"scaleFactor", 2},
          {"isPrimary", false}}},
        // A scale GDK could not read counts as 1, never as 0.
        {{"", 10, 20, 800, 600, 0, false},
         {{"name", ""},
          {"x", 10},
          {"y", 20},
          {"width", 800},
          {"height", 600},
          {"scaleFactor", 1},
          {"isPrimary", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logical.name);
        EXPECT_EQ(monitor_json(c.logical), c.expected);
    }
}

TEST(MonitorJson, DoesNotOverflowOnExtremeGeometry) {
    const Json record = monitor_json({"huge", 2'000'000'000, 0, 2'000'000'000, 1, 2, false});

    EXPECT_EQ(record["x"].get<std::int64_t>(), 4'000'000'000);
    EXPECT_EQ(record["width"].get<std::int64_t>(), 4'000'000'000);
}

}  // namespace
}  // namespace quillframe
