#pragma once

#include "util/json.h"

#include <string>
#include <string_view>

namespace quillframe {

class WindowManager;
class CommandTable;

/// Delivers named events with a JSON payload to every window's page.
class EventHub {
public:
    explicit EventHub(WindowManager& windows) : windows_(windows) {}

    void emit(std::string_view name, const Json& payload = nullptr);
    /// The same to one window; nothing when no window has that label.
    void emit_to(std::string_view label, std::string_view name, const Json& payload = nullptr);

    /// plugin:event|emit — lets a page send an event to all windows.
    void register_services(CommandTable& table);

    /// The script that hands one event to a page's listeners.
    static std::string dispatch_script(std::string_view name, const Json& payload);

private:
    WindowManager& windows_;
};

/// Event names are kebab case: lower-case letters, digits and single dashes.
bool is_valid_event_name(std::string_view name);

}  // namespace quillframe
