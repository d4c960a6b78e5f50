#pragma once

#include "util/result.h"

#include <cstdint>
#include <span>

namespace quillframe {

/// A monitor's rectangle in desktop coordinates, as the X server reports it.
struct MonitorRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

/// The smallest rectangle holding every monitor with a non-zero size.
struct VirtualDesktopBounds {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    friend bool operator==(const VirtualDesktopBounds&, const VirtualDesktopBounds&) = default;
};

/// `origin + extent` in signed 32-bit arithmetic, clamped to the type's range instead of wrapping.
std::int32_t saturating_end(std::int32_t origin, std::uint32_t extent);

/// Fails with "errors.capture.no_monitor_available_for_capture" for an empty list and with
/// "errors.capture.no_valid_monitor_bounds_for_capture" when no monitor has a positive size.
Result<VirtualDesktopBounds> compute_virtual_desktop_aabb(std::span<const MonitorRect> geometries);

}  // namespace quillframe
