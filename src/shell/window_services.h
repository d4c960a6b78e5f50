#pragma once

#include "util/json.h"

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

/// plugin:window|… — windows by label: create, show, hide, minimise, focus, geometry, flags,
/// and the monitors of the display (available_monitors, current_monitor).
void register_window_services(CommandTable& table, WindowManager& windows);

}  // namespace quillframe
