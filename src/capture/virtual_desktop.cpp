/*
 * Finds the box around all monitors by folding their edges into running minima and maxima, with
 * the far edges clamped to the 32-bit range.
 */
#include "capture/virtual_desktop.h"

#include <algorithm>
#include <limits>

namespace quillframe {

// Adds in 64 bits and then clamps: 2147483000 + 1920 gives 2147483647. The extent is unsigned, so
// the sum can't fall below the origin and only the upper end needs a limit.
std::int32_t saturating_end(std::int32_t origin, std::uint32_t extent) {
    const std::int64_t end = std::int64_t{origin} + std::int64_t{extent};
    return static_cast<std::int32_t>(std::min<std::int64_t>(end, std::numeric_limits<std::int32_t>::max()));
}

Result<VirtualDesktopBounds> compute_virtual_desktop_aabb(std::span<const MonitorRect> geometries) {
    if (geometries.empty()) return fail("errors.capture.no_monitor_available_for_capture");
    // The limits start reversed, so the first usable monitor replaces all four. If none does, the
    // minima stay above the maxima and the check after the loop fails.
    std::int32_t min_x = std::numeric_limits<std::int32_t>::max();
    std::int32_t min_y = std::numeric_limits<std::int32_t>::max();
    std::int32_t max_right = std::numeric_limits<std::int32_t>::min();
    std::int32_t max_bottom = std::numeric_limits<std::int32_t>::min();
    for (const auto& monitor : geometries) {
        // An empty rectangle would still stretch the box to its origin.
        if (monitor.width == 0 || monitor.height == 0) continue;
        min_x = std::min(min_x, monitor.x);
        min_y = std::min(min_y, monitor.y);
        max_right = std::max(max_right, saturating_end(monitor.x, monitor.width));
        max_bottom = std::max(max_bottom, saturating_end(monitor.y, monitor.height));
    }
    // Monitors of 1920x1080 at (-1920, 0) and 2560x1440 at (0, 0) pass with x -1920, width 4480
    // and height 1440.
    if (!(min_y < max_bottom && min_x < max_right)) return fail("errors.capture.no_valid_monitor_bounds_for_capture");
    // The difference of two 32-bit values always fits the unsigned 32-bit width.
    return VirtualDesktopBounds{
        min_x,
        min_y,
        static_cast<std::uint32_t>(std::int64_t{max_right} - min_x),
        static_cast<std::uint32_t>(std::int64_t{max_bottom} - min_y),
    };
}

}  // namespace quillframe
