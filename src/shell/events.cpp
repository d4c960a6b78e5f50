/*
 * Turns an event name and a JSON payload into a small script and has WebKit evaluate it in the
 * page of one window or of each open window. Both routes build their script with dispatch_script;
 * emit walks the window manager's list, while emit_to first looks up a label. The command offered
 * to pages checks the event name before it calls emit, whereas callers inside the program hand
 * their names over unchecked.
 */
#include "shell/events.h"

#include "shell/command_table.h"
#include "shell/windows.h"

namespace quillframe {

// Accepts 1 to 64 bytes. "tab-closed" passes; "-tab", "tab-" and "tab--closed" are refused by the
// dash rules, "Tab" by the character loop.
bool is_valid_event_name(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '-' || name.back() == '-') return false;
    for (char c : name) {
        bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        if (!allowed) return false;
    }
    return name.find("--") == std::string_view::npos;
}

std::string EventHub::dispatch_script(std::string_view name, const Json& payload) {
    // Both values are written as JSON literals, so no text of theirs can become code.
    const auto replace = nlohmann::json::error_handler_t::replace;
    // The leading test makes the script do nothing in a page that has not defined the receiving
    // function. Invalid UTF-8 is replaced, because dump would otherwise throw on it.
    return "window.__quillframeEvent && window.__quillframeEvent(" +
           Json(std::string(name)).dump(-1, ' ', false, replace) + ", " + payload.dump(-1, ' ', false, replace) + ");";
}

void EventHub::emit(std::string_view name, const Json& payload) {
    const std::string script = dispatch_script(name, payload);
    for (AppWindow* window : windows_.all()) {
        webkit_web_view_evaluate_javascript(window->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
    }
}

void EventHub::emit_to(std::string_view label, std::string_view name, const Json& payload) {
    AppWindow* window = windows_.find(label);
    if (window == nullptr) return;
    const std::string script = dispatch_script(name, payload);
    webkit_web_view_evaluate_javascript(window->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
}

void EventHub::register_services(CommandTable& table) {
    table.add_main("plugin:event|emit", [this](const CommandCall& call) -> Result<Json> {
        auto name = call.arg<std::string>("event");
        if (!name.ok()) return fail(name.error());
        if (!is_valid_event_name(name.value())) return fail("Invalid event name `" + name.value() + "`");
        auto payload = call.optional_arg<Json>("payload");
        if (!payload.ok()) return fail(payload.error());
        // An event sent without a payload reaches the listeners with null.
        emit(name.value(), payload.value().value_or(nullptr));
        return Json(nullptr);
    });
}

}  // namespace quillframe
