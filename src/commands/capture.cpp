/*
 * Answers the page's capture commands and offers the same captures as plain functions. A full
 * capture comes from the Wayland portal or, in any other session, from stitched X11 grabs; it is
 * then encoded as PNG and handed over as Base64 text or through the served captures. A region
 * capture takes the whole desktop first and crops it. Pixel buffers are large and pooled, so the
 * full-capture paths give them back as soon as the text is made and nobody else holds the pixels.
 */
#include "commands/capture.h"

#include "capture/capture_errors.h"
#include "capture/stitched_capture.h"
#include "commands/platform.h"
#include "imaging/byte_buffer_pool.h"
#include "imaging/png_encoder.h"
#include "platform/wayland_portal.h"
#include "platform/x11_screen_source.h"
#include "shell/command_table.h"
#include "shell/served_captures.h"
#include "storage/app_paths.h"
#include "util/base64.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace quillframe {

namespace {

// Opening the source can fail with the library's own text, so it is mapped just as listing and
// grabbing errors are.
Result<X11ScreenSource> open_x11_source() {
    auto source = X11ScreenSource::open();
    if (!source.ok()) return fail(map_capture_error(source.error()));
    return source;
}

/// A JSON number the way the UI will read it back: the shortest text of the 32-bit float.
double as_json_float(float value) {
    char text[32];
    // Widening 1.1F directly would give about 1.10000002384; going through the text "1.1" gives
    // the double nearest to 1.1. The widened value stays only if the parse fails.
    const auto written = std::to_chars(std::begin(text), std::end(text), value);
    double widened = value;
    std::from_chars(std::begin(text), written.ptr, widened);
    return widened;
}

// Reads one whole number from `bounds` and narrows it to T only after a range check in 64 bits.
// Both JSON forms count, so 10 and 10.0 pass while 10.5 fails. A missing member and a wrong value
// get different messages, each naming the command and the member.
template <typename T>
Result<T> integer_member(const Json& bounds, const char* member, const std::string& command) {
    const std::string prefix = "invalid args `bounds` for command `" + command + "`: ";
    auto it = bounds.find(member);
    if (it == bounds.end()) return fail(prefix + "missing field `" + member + "`");
    const Json& value = *it;
    const bool integral = value.is_number_integer() ||
                          (value.is_number_float() && std::isfinite(value.get<double>()) &&
                           value.get<double>() == static_cast<double>(static_cast<std::int64_t>(value.get<double>())));
    const std::string range =
        std::to_string(std::numeric_limits<T>::min()) + " to " + std::to_string(std::numeric_limits<T>::max());
    const std::string wrong = prefix + "`" + member + "` must be an integer from " + range;
    if (!integral) return fail(wrong);
    // Large unsigned values need their own comparison: read as a signed 64-bit number,
    // 18446744073709551615 would become -1 and pass as a valid x.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return fail(wrong);
        return static_cast<T>(v);
    }
    const auto v =
        value.is_number_integer() ? value.get<std::int64_t>() : static_cast<std::int64_t>(value.get<double>());
    if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        v > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
        return fail(wrong);
    }
    return static_cast<T>(v);
}

Result<Json> reply_text(const Result<std::string>& payload) {
    if (!payload.ok()) return fail(payload.error());
    return Json(payload.value());
}

}  // namespace

// The portal delivers the desktop as one image, so its bounds start at (0, 0) and take the image's
// size. X11 bounds come from the monitor layout and can start at negative coordinates.
Result<StitchedCapture> capture_full_desktop() {
    if (is_wayland_session()) {
        auto dir = app_data_dir();
        if (!dir.ok()) return fail(dir.error());
        auto image = capture_wayland_desktop(dir.value());
        if (!image.ok()) return fail(image.error());
        const VirtualDesktopBounds bounds{0, 0, image.value().width, image.value().height};
        return StitchedCapture{std::move(image).value(), bounds};
    }
    auto source = open_x11_source();
    if (!source.ok()) return fail(source.error());
    return capture_stitched_desktop(source.value());
}

// Drops the bounds, so callers know only image pixels and no longer where pixel (0, 0) lies on the
// desktop.
Result<RgbaImage> capture_full_image() {
    auto desktop = capture_full_desktop();
    if (!desktop.ok()) return fail(desktop.error());
    return std::move(desktop.value().image);
}

// Publishes a PNG of at least kServedCaptureMinBytes and returns the text that `publish` gives; a
// smaller one, or any PNG when `served` is null, is returned as Base64. Callers pass the text on
// without knowing which of the two it is.
std::string png_hand_off_text(ByteBuffer png, ServedCaptures* served) {
    if (served != nullptr && png.size() >= kServedCaptureMinBytes) return served->publish(std::move(png));
    return base64_encode(png);
}

// On success the raw pixels travel with the text, and the caller must recycle them or keep them.
// On an encoding failure the caller gets no image, so they are recycled here.
Result<EncodedCapture> capture_full_encoded(ServedCaptures* served) {
    auto image = capture_full_image();
    if (!image.ok()) return fail(image.error());
    auto png = encode_png(image.value());
    if (!png.ok()) {
        recycle_byte_buffer(std::move(image.value().pixels));
        return fail(png.error());
    }
    const std::uint32_t width = image.value().width;
    const std::uint32_t height = image.value().height;
    return EncodedCapture{png_hand_off_text(std::move(png).value(), served), width, height, std::move(image).value()};
}

// Keeps only the text; the pixels have no further use here and return to the pool.
Result<std::string> capture_full() {
    auto encoded = capture_full_encoded();
    if (!encoded.ok()) return fail(encoded.error());
    recycle_byte_buffer(std::move(encoded.value().image.pixels));
    return std::move(encoded.value().png_base64);
}

// Clamps the corner into the image first, so that the subtractions can't wrap below zero. In a
// 1920x1080 image, x 1800 with width 400 keeps 120 columns, and x 2000 is clamped to 1920 and
// keeps none.
PixelRect region_crop_rect(const RegionBounds& bounds, std::uint32_t width, std::uint32_t height) {
    const auto left = static_cast<std::uint32_t>(std::min<std::int64_t>(std::max(bounds.x, 0), width));
    const auto top = static_cast<std::uint32_t>(std::min<std::int64_t>(std::max(bounds.y, 0), height));
    return PixelRect{left, top, std::min(bounds.width, width - left), std::min(bounds.height, height - top)};
}

// Refuses an empty region before grabbing, so such a request costs no capture. The bounds are
// applied directly to the pixels of the full image.
Result<std::string> capture_region(const RegionBounds& bounds) {
    if (bounds.width == 0 || bounds.height == 0) return fail("errors.region_size_must_be_positive");
    auto image = capture_full_image();
    if (!image.ok()) return fail(image.error());
    RgbaImage cropped = std::move(image).value();
    crop_in_place(cropped, region_crop_rect(bounds, cropped.width, cropped.height));
    return encode_png_payload(std::move(cropped));
}

// Checks x, y, width and height in that order and reports only the first bad one. A negative size
// fails here because the sizes are unsigned; a zero size passes and is refused by
// `capture_region`.
Result<RegionBounds> parse_region_bounds(const Json& bounds, const std::string& command) {
    auto x = integer_member<std::int32_t>(bounds, "x", command);
    if (!x.ok()) return fail(x.error());
    auto y = integer_member<std::int32_t>(bounds, "y", command);
    if (!y.ok()) return fail(y.error());
    auto width = integer_member<std::uint32_t>(bounds, "width", command);
    if (!width.ok()) return fail(width.error());
    auto height = integer_member<std::uint32_t>(bounds, "height", command);
    if (!height.ok()) return fail(height.error());
    return RegionBounds{x.value(), y.value(), width.value(), height.value()};
}

// Asks the X server whatever the session type, unlike `capture_full_desktop`, which branches on
// Wayland.
Result<std::vector<MonitorInfo>> list_monitors() {
    auto source = open_x11_source();
    if (!source.ok()) return fail(source.error());
    auto monitors = source.value().monitors();
    if (!monitors.ok()) return fail(map_capture_error(monitors.error()));
    return monitors;
}

// Needs only the monitor list, so no pixels are grabbed.
Result<VirtualDesktopBounds> get_virtual_desktop_bounds() {
    auto source = open_x11_source();
    if (!source.ok()) return fail(source.error());
    return virtual_desktop_bounds(source.value());
}

// The geometry is flattened into the top level. These member names are the reply format of
// `list_monitors`, so renaming one changes what the page receives.
Json monitor_info_json(const MonitorInfo& monitor) {
    Json json;
    json["id"] = monitor.id;
    json["name"] = monitor.name;
    json["x"] = monitor.geometry.x;
    json["y"] = monitor.geometry.y;
    json["width"] = monitor.geometry.width;
    json["height"] = monitor.geometry.height;
    json["isPrimary"] = monitor.is_primary;
    json["scaleFactor"] = as_json_float(monitor.scale_factor);
    return json;
}

Json bounds_json(const VirtualDesktopBounds& bounds) {
    Json json;
    json["x"] = bounds.x;
    json["y"] = bounds.y;
    json["width"] = bounds.width;
    json["height"] = bounds.height;
    return json;
}

// The two captures grab and encode whole images and are added as worker commands; the two queries
// only read the monitor layout and are added as main commands. The observer and `served` move into
// the first handler, which keeps them alive. Either may be empty.
void register_capture_commands(CommandTable& table, FullCaptureObserver on_full_capture,
                               std::shared_ptr<ServedCaptures> served) {
    table.add_worker(
        "capture_full",
        [on_full_capture = std::move(on_full_capture), served = std::move(served)](const CommandCall&) -> Result<Json> {
            auto encoded = capture_full_encoded(served.get());
            if (!encoded.ok()) return fail(encoded.error());
            // Runs only after a successful capture and before the text is moved into the reply, so
            // the observer sees text and pixels together.
            if (on_full_capture) on_full_capture(encoded.value());
            // The observer may have taken the pixels for itself; only a buffer that is still here
            // goes back to the pool.
            if (!encoded.value().image.pixels.empty()) {
                recycle_byte_buffer(std::move(encoded.value().image.pixels));
            }
            return Json(std::move(encoded.value().png_base64));
        });
    table.add_worker("capture_region", [](const CommandCall& call) -> Result<Json> {
        auto bounds = call.arg<JsonObject>("bounds");
        if (!bounds.ok()) return fail(bounds.error());
        // Both argument checks come before the capture, so a malformed request returns without
        // touching the screen.
        auto region = parse_region_bounds(bounds.value().value, call.command);
        if (!region.ok()) return fail(region.error());
        return reply_text(capture_region(region.value()));
    });
    table.add_main("list_monitors", [](const CommandCall&) -> Result<Json> {
        auto monitors = list_monitors();
        if (!monitors.ok()) return fail(monitors.error());
        Json list = Json::array();
        for (const auto& monitor : monitors.value()) list.push_back(monitor_info_json(monitor));
        return list;
    });
    table.add_main("get_virtual_desktop_bounds", [](const CommandCall&) -> Result<Json> {
        auto bounds = get_virtual_desktop_bounds();
        if (!bounds.ok()) return fail(bounds.error());
        return bounds_json(bounds.value());
    });
}

}  // namespace quillframe
