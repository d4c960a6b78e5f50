/*
 * Builds one picture of the whole desktop from separate monitor grabs. The monitor list is read
 * once and gives both the canvas size and the grab order; each view lands at its own desktop point
 * minus the origin of the bounds. Pasting clips columns and rows independently, then copies or
 * blends row by row according to the view's layout. The canvas buffer comes from the pool and goes
 * back there if a grab fails; on success it passes to the caller.
 */
#include "capture/stitched_capture.h"

#include "capture/capture_errors.h"
#include "imaging/byte_buffer_pool.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace quillframe {

namespace {

// One axis of a paste: the same run of pixels seen from the source and from the canvas. A zero
// count means that nothing overlaps.
struct Span {
    std::uint32_t source = 0;  // first source pixel
    std::uint32_t target = 0;  // first canvas pixel
    std::uint32_t count = 0;
};

/// The part of [origin, origin + length) that lands inside [0, limit).
Span clip(std::int64_t origin, std::uint32_t length, std::uint32_t limit) {
    // Worked in 64 bits so that a negative origin or a far edge can't wrap. Origin -100, length
    // 300 and limit 150 give first 0 and last 150: skip 100 source pixels, then write 150 from
    // canvas pixel 0.
    const std::int64_t first = std::max<std::int64_t>(origin, 0);
    const std::int64_t last = std::min<std::int64_t>(origin + length, limit);
    if (first >= last) return {};
    return {static_cast<std::uint32_t>(first - origin), static_cast<std::uint32_t>(first),
            static_cast<std::uint32_t>(last - first)};
}

// Sets every byte, so the result doesn't depend on what the buffer held before, and desktop areas
// that no monitor covers stay black. One row is built by hand and copied to the rest.
void fill_opaque_black(RgbaImage& canvas) {
    const std::size_t stride = canvas.stride();
    if (canvas.height == 0 || stride == 0) return;
    std::uint8_t* first = canvas.row(0);
    for (std::size_t i = 0; i < stride; i += 4) {
        first[i] = 0;
        first[i + 1] = 0;
        first[i + 2] = 0;
        first[i + 3] = 255;
    }
    for (std::uint32_t y = 1; y < canvas.height; ++y) std::memcpy(canvas.row(y), first, stride);
}

// Swaps blue and red. The fourth source byte carries no alpha, so 255 is written instead of
// copying it.
void copy_bgrx(std::uint8_t* out, const std::uint8_t* in, std::uint32_t count) {
    for (std::uint32_t x = 0; x < count; ++x, in += 4, out += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = 255;
    }
}

/// "Over" onto an opaque canvas: the canvas starts opaque black and stays opaque.
void blend_rgba(std::uint8_t* out, const std::uint8_t* in, std::uint32_t count) {
    for (std::uint32_t x = 0; x < count; ++x, in += 4, out += 4) {
        const unsigned alpha = in[3];
        if (alpha == 255) {
            std::memcpy(out, in, 4);
            continue;
        }
        // Adding 127 makes the division round to nearest: 200 at alpha 130 over 0 gives 26127 /
        // 255 = 102, where plain division would give 101.
        for (int c = 0; c < 3; ++c) {
            out[c] = static_cast<std::uint8_t>((in[c] * alpha + out[c] * (255 - alpha) + 127) / 255);
        }
        out[3] = 255;
    }
}

// Maps the error here so that both public functions report a failed listing with the same codes.
Result<std::vector<MonitorInfo>> enumerate(ScreenSource& source) {
    auto monitors = source.monitors();
    if (!monitors.ok()) return fail(map_capture_error(monitors.error()));
    return monitors;
}

Result<VirtualDesktopBounds> bounds_of(const std::vector<MonitorInfo>& monitors) {
    std::vector<MonitorRect> geometries;
    geometries.reserve(monitors.size());
    for (const auto& monitor : monitors) geometries.push_back(monitor.geometry);
    return compute_virtual_desktop_aabb(geometries);
}

}  // namespace

void paste_onto(RgbaImage& canvas, const PixelView& view, std::int64_t left, std::int64_t top) {
    const Span columns = clip(left, view.width, canvas.width);
    const Span rows = clip(top, view.height, canvas.height);
    if (columns.count == 0 || rows.count == 0) return;
    for (std::uint32_t y = 0; y < rows.count; ++y) {
        // Source rows are reached by stride, which may be larger than width * 4; the clipped
        // column offset is counted in 4-byte pixels.
        const std::uint8_t* in = view.data + (rows.source + y) * view.stride + std::size_t{columns.source} * 4;
        std::uint8_t* out = canvas.row(rows.target + y) + std::size_t{columns.target} * 4;
        if (view.layout == PixelLayout::Bgrx) {
            copy_bgrx(out, in, columns.count);
        } else {
            blend_rgba(out, in, columns.count);
        }
    }
}

Result<VirtualDesktopBounds> virtual_desktop_bounds(ScreenSource& source) {
    auto monitors = enumerate(source);
    if (!monitors.ok()) return fail(monitors.error());
    return bounds_of(monitors.value());
}

Result<StitchedCapture> capture_stitched_desktop(ScreenSource& source) {
    auto monitors = enumerate(source);
    if (!monitors.ok()) return fail(monitors.error());
    auto bounds = bounds_of(monitors.value());
    if (!bounds.ok()) return fail(bounds.error());

    StitchedCapture capture;
    capture.bounds = bounds.value();
    capture.image.width = capture.bounds.width;
    capture.image.height = capture.bounds.height;
    const std::size_t bytes = rgba_byte_size(capture.image.width, capture.image.height);
    const std::string no_room = "Not enough memory for a " + std::to_string(capture.bounds.width) + "x" +
                                std::to_string(capture.bounds.height) + " capture";
    // A byte size of zero is reported like a failed allocation, before any buffer is taken.
    if (bytes == 0) return fail(no_room);
    try {
        capture.image.pixels = take_byte_buffer(bytes);
    } catch (const std::bad_alloc&) {
        return fail(no_room);
    }
    fill_opaque_black(capture.image);

    // Each view is only valid until the next grab, so every monitor is pasted as soon as it is in.
    for (const auto& monitor : monitors.value()) {
        auto view = source.grab(monitor);
        if (!view.ok()) {
            // No caller will receive this canvas, so it has to go back to the pool here.
            recycle_byte_buffer(std::move(capture.image.pixels));
            return fail(map_capture_error(view.error()));
        }
        // With monitors at x -1920 and x 0, bounds.x is -1920, so the second one is pasted at left
        // 1920.
        paste_onto(capture.image, view.value(), std::int64_t{view.value().x} - capture.bounds.x,
                   std::int64_t{view.value().y} - capture.bounds.y);
    }
    return capture;
}

}  // namespace quillframe
