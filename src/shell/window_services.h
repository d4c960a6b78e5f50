#pragma once

namespace quillframe {

class CommandTable;
class WindowManager;

/// plugin:window|… — windows by label: create, show, hide, minimise, focus, geometry, flags.
void register_window_services(CommandTable& table, WindowManager& windows);

}  // namespace quillframe
