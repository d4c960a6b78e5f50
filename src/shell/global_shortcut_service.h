#pragma once

#include <functional>
#include <string>

namespace quillframe {

class CommandTable;
class EventHub;

/// plugin:global-shortcut|register (`shortcuts`, `handler`: the event name the window wants its
/// presses on), |unregister (`shortcuts`) and |is_registered (`shortcut`). Each press and release
/// reaches the registering window as the handler event with `{shortcut, state}`, state "Pressed"
/// or "Released". On X11 the keys are grabbed on the root window of `display_name` (opened on
/// first use); on a Wayland session every call says global shortcuts are not supported.
void register_global_shortcut_services(CommandTable& table, EventHub& events,
                                       const std::function<std::string()>& display_name);

/// Releases every grab; the services then start afresh on their next use.
void release_global_shortcuts();

}  // namespace quillframe
