#pragma once

#include "capture/screen_source.h"
#include "capture/stitched_capture.h"
#include "capture/virtual_desktop.h"
#include "imaging/byte_buffer.h"
#include "imaging/rgba_image.h"
#include "util/json.h"
#include "util/result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillframe {

class CommandTable;
class ServedCaptures;

/// The `bounds` argument of `capture_region`: pixels of the full captured image.
struct RegionBounds {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

/// The whole desktop as RGBA: from the screenshot portal on Wayland, else stitched from the X11
/// monitors. Blocks; run it on a worker thread.
Result<RgbaImage> capture_full_image();

/// `capture_full_image` with the desktop rectangle it shows: the monitors' bounds on X11, the
/// image's own size at 0, 0 from the portal.
Result<StitchedCapture> capture_full_desktop();

/// A PNG payload with the size of the image it holds, and that image's pixels.
struct EncodedCapture {
    /// The PNG as Base64, or for a large one the URL it is served at.
    std::string png_base64;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    /// The pixels the payload was encoded from; whoever keeps them takes them out.
    RgbaImage image;
};

/// The whole desktop as a PNG payload, with its size and pixels. With `served`, a PNG of at least
/// `kServedCaptureMinBytes` is published there and the payload is its URL.
Result<EncodedCapture> capture_full_encoded(ServedCaptures* served = nullptr);

/// The payload pages are handed for `png`: its Base64, or with `served`, for a PNG of at least
/// `kServedCaptureMinBytes`, the URL it is published at.
std::string png_hand_off_text(ByteBuffer png, ServedCaptures* served);

/// `capture_full`: the PNG payload of the whole desktop.
Result<std::string> capture_full();

/// `capture_region`: the PNG payload of `bounds` cut from the whole desktop.
Result<std::string> capture_region(const RegionBounds& bounds);

/// The part of a `width` × `height` image that `bounds` covers; empty when it lies wholly outside.
PixelRect region_crop_rect(const RegionBounds& bounds, std::uint32_t width, std::uint32_t height);

/// Decodes the `bounds` object; errors name the command and the member, like the shell's.
Result<RegionBounds> parse_region_bounds(const Json& bounds, const std::string& command);

Result<std::vector<MonitorInfo>> list_monitors();
Result<VirtualDesktopBounds> get_virtual_desktop_bounds();

/// `MonitorInfo` as the UI reads it: id, name, x, y, width, height, isPrimary, scaleFactor.
Json monitor_info_json(const MonitorInfo& monitor);
/// `VirtualDesktopBounds` as the UI reads it: x, y, width, height.
Json bounds_json(const VirtualDesktopBounds& bounds);

/// Told of every payload `capture_full` replies with, on the worker that made it; it may take the
/// capture's pixels, which are otherwise given back to the buffer pool.
using FullCaptureObserver = std::function<void(EncodedCapture&)>;

/// capture_full and capture_region (worker); list_monitors and get_virtual_desktop_bounds (main).
/// With `served`, capture_full answers large captures with the URL they are served at.
void register_capture_commands(CommandTable& table, FullCaptureObserver on_full_capture = {},
                               std::shared_ptr<ServedCaptures> served = nullptr);

}  // namespace quillframe
