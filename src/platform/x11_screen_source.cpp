/*
 * Lists monitors and grabs their pixels through a leased X session. Listing uses RandR monitors
 * where the server has them and otherwise treats the whole screen as one monitor. Grabbing clips
 * the requested monitor to the root window and hands the rest to the session, whose memory the
 * returned view borrows. One scale factor, read from the X resources, applies to every monitor.
 */
#include "platform/x11_screen_source.h"

#include "platform/x11_errors.h"
#include "platform/x11_session.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>

namespace quillframe {

namespace {

constexpr float kBaseDpi = 96.0F;

struct XFreeDeleter {
    void operator()(void* data) const { XFree(data); }
};

// XGetAtomName allocates the string, hence the XFree deleter; on failure it returns null and the
// name becomes empty.
std::string atom_name(Display* display, Atom atom) {
    std::unique_ptr<char, XFreeDeleter> name(XGetAtomName(display, atom));
    return name ? std::string(name.get()) : std::string();
}

// XRRGetMonitors needs RandR 1.5, so 1.4 gives false while 1.5 and 2.0 give true.
bool has_randr_monitors(Display* display) {
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (XRRQueryExtension(display, &event_base, &error_base) == 0) return false;
    if (XRRQueryVersion(display, &major, &minor) == 0) return false;
    return major > 1 || (major == 1 && minor >= 5);
}

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

// The first line with a usable value wins: "Xft.dpi:\t144" gives 144 / 96 = 1.5. A line with a
// malformed or non-positive value is passed over and the search goes on.
float scale_factor_from_resources(std::string_view resources) {
    constexpr std::string_view kKey = "Xft.dpi:";
    std::size_t start = 0;
    while (start < resources.size()) {
        // On a last line without a newline, find returns npos and min turns that into the end of
        // the text.
        const std::size_t end = std::min(resources.find('\n', start), resources.size());
        const std::string_view line = trim(resources.substr(start, end - start));
        if (line.substr(0, kKey.size()) == kKey) {
            const std::string_view value = trim(line.substr(kKey.size()));
            float dpi = 0;
            const auto parsed = std::from_chars(value.data(), value.data() + value.size(), dpi);
            // The whole value must be consumed, so "96x" is rejected instead of being read as 96.
            if (parsed.ec == std::errc() && parsed.ptr == value.data() + value.size() && dpi > 0) {
                return dpi / kBaseDpi;
            }
        }
        start = end + 1;
    }
    return 1.0F;
}

// Defined here so that the header can hold a pointer to it without naming the Xlib-dependent
// session type.
struct X11ScreenSource::Lease {
    X11SessionLease session;
};

X11ScreenSource::X11ScreenSource(std::unique_ptr<Lease> lease) : lease_(std::move(lease)) {}
// The move constructor and destructor are defaulted here, where Lease is complete, as unique_ptr
// requires. A moved-from source has no lease and must not be used.
X11ScreenSource::X11ScreenSource(X11ScreenSource&& other) noexcept = default;
X11ScreenSource::~X11ScreenSource() = default;

Result<X11ScreenSource> X11ScreenSource::open() {
    auto session = lease_x11_session();
    if (!session.ok()) return fail(session.error());
    return X11ScreenSource(std::make_unique<Lease>(Lease{std::move(session).value()}));
}

Result<std::vector<MonitorInfo>> X11ScreenSource::monitors() {
    Display* display = lease_->session->display();
    // The string belongs to the Display and must not be freed; it is null when the server has no
    // resources set.
    const char* resources = XResourceManagerString(display);
    const float scale = scale_factor_from_resources(resources != nullptr ? resources : "");

    if (!has_randr_monitors(display)) {
        // Without RandR 1.5 the screen itself is the only monitor.
        auto screen = lease_->session->root_geometry();
        if (!screen.ok()) return fail(screen.error());
        return std::vector<MonitorInfo>{{0, "screen", screen.value(), true, scale}};
    }
    int count = 0;
    // Clears any older error, so that a code found after the call belongs to this request.
    take_x11_error(display);
    XRRMonitorInfo* listed = XRRGetMonitors(display, lease_->session->root(), True, &count);
    if (listed == nullptr) {
        const int error = take_x11_error(display);
        if (error != 0) return fail("Could not list the monitors: " + describe_x11_error(display, error));
        return std::vector<MonitorInfo>{};
    }
    std::vector<MonitorInfo> monitors;
    monitors.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = listed[i];
        // The name atom doubles as the monitor's id. Negative sizes become 0 before the unsigned
        // cast, where -1 would turn into 4294967295.
        monitors.push_back(MonitorInfo{
            static_cast<std::uint32_t>(m.name),
            atom_name(display, m.name),
            MonitorRect{m.x, m.y, static_cast<std::uint32_t>(std::max(m.width, 0)),
                        static_cast<std::uint32_t>(std::max(m.height, 0))},
            m.primary != 0,
            scale,
        });
    }
    XRRFreeMonitors(listed);
    return monitors;
}

Result<PixelView> X11ScreenSource::grab(const MonitorInfo& monitor) {
    // The screen size is read at the first grab and reused for the life of this source.
    if (!screen_.has_value()) {
        auto screen = lease_->session->root_geometry();
        if (!screen.ok()) return fail(screen.error());
        screen_ = screen.value();
    }
    // A monitor may reach past the screen (RandR lets a client define one anywhere); asking the
    // server for pixels outside the root window fails, so only the part on screen is grabbed.
    const std::int64_t left = std::max<std::int64_t>(monitor.geometry.x, 0);
    const std::int64_t top = std::max<std::int64_t>(monitor.geometry.y, 0);
    // The sum is made in 64 bits so that it cannot overflow. With x = -100 and width 1920 on a
    // 1280-wide screen, left is 0 and right is min(1820, 1280) = 1280.
    const std::int64_t right =
        std::min<std::int64_t>(std::int64_t{monitor.geometry.x} + monitor.geometry.width, screen_->width);
    const std::int64_t bottom =
        std::min<std::int64_t>(std::int64_t{monitor.geometry.y} + monitor.geometry.height, screen_->height);
    // A monitor wholly off the screen is a success with an empty view: null pixels, but the
    // monitor's own origin.
    if (left >= right || top >= bottom) {
        return PixelView{0, 0, 0, PixelLayout::Bgrx, nullptr, monitor.geometry.x, monitor.geometry.y};
    }
    // The view carries the clipped origin, which differs from the monitor's when that lies at
    // negative coordinates.
    return lease_->session->grab_rect(static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                                      static_cast<std::uint32_t>(right - left),
                                      static_cast<std::uint32_t>(bottom - top));
}

}  // namespace quillframe
