#pragma once

#include "util/json.h"
#include "util/result.h"

#include <string>

namespace quillframe {

class CommandTable;
class WindowManager;

/// One monitor as GDK reports it: position and size in logical (application) pixels.
struct MonitorGeometry {
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int scale = 1;
    bool primary = false;
};

/// The monitor record pages receive: `x`, `y`, `width`, `height` in physical pixels
/// (logical × scale), `scaleFactor`, `name` and `isPrimary`.
Json monitor_json(const MonitorGeometry& monitor);

/// The largest window side: X11 sizes windows in 16 bits (at most 32767) and the toolkit adds
/// its frame around the content, so the content stops short of that.
inline constexpr int kMaxWindowSide = 32000;

/// Refuses a window size (logical pixels) that no display can show: a side larger than the
/// screen's (`screen_width` × `screen_height`, the whole desktop in logical pixels) or than X11's
/// limit. Such windows make the toolkit warn and the page's web process die.
Status check_window_size(int width, int height, int screen_width, int screen_height);

/// plugin:window|… — windows by label: create, show, hide, minimise, focus, geometry, flags,
/// and the monitors of the display (available_monitors, current_monitor).
void register_window_services(CommandTable& table, WindowManager& windows);

}  // namespace quillframe
