/*
 * Lets pages claim system-wide shortcuts and sends each key event to the window that asked for it.
 * One process-wide registry pairs the X11 grabber, which holds the keys, with a table of routes,
 * which says where each shortcut's events go. Registering opens the grabber when first needed,
 * grabs the key and then records its route; the grabber's callback looks the route up at the
 * moment of the press. Each command turns down a Wayland session before it reads its arguments.
 */
#include "shell/global_shortcut_service.h"

#include "commands/platform.h"
#include "desktop/x11_global_shortcuts.h"
#include "shell/command_table.h"
#include "shell/events.h"

#include <map>
#include <memory>
#include <vector>

namespace quillframe {

namespace {

constexpr const char* kUnsupported = "Global shortcuts are not supported on this platform";

/// Where one registered shortcut's presses go.
struct Route {
    std::string label;
    std::string event;
};

// A shortcut is live when the grabber holds its key and a route exists under the same text, so
// code that changes one has to change the other.
struct ShortcutRegistry {
    std::unique_ptr<X11ShortcutGrabber> grabber;
    std::map<std::string, Route, std::less<>> routes;
};

// Built on first use and shared by the commands and the grabber's callback, which therefore needs
// no pointer to the state.
ShortcutRegistry& registry() {
    static ShortcutRegistry instance;
    return instance;
}

// Reads the whole list before anything is grabbed or released, so one item that is not a string
// fails the call without side effects. An empty list is accepted.
Result<std::vector<std::string>> shortcut_list(const CommandCall& call) {
    auto list = call.arg<Json>("shortcuts");
    if (!list.ok()) return Error{list.error()};
    if (!list.value().is_array())
        return fail("invalid args `shortcuts` for command `" + call.command + "`: expected a list of strings");
    std::vector<std::string> shortcuts;
    for (const Json& item : list.value()) {
        if (!item.is_string()) {
            return fail("invalid args `shortcuts` for command `" + call.command + "`: expected a list of strings");
        }
        shortcuts.push_back(item.get<std::string>());
    }
    return shortcuts;
}

// Opens the grabber once and returns the same one afterwards. A failed open stores nothing, so the
// next call tries again. The callback keeps the `events` reference for the grabber's whole life,
// so the hub must outlive it.
Result<X11ShortcutGrabber*> grabber(EventHub& events, const std::function<std::string()>& display_name) {
    ShortcutRegistry& state = registry();
    if (state.grabber) return state.grabber.get();
    auto opened = X11ShortcutGrabber::open(display_name(), [&events](const std::string& shortcut, KeyState key) {
        auto it = registry().routes.find(shortcut);
        if (it == registry().routes.end()) return;
        // A copy, so the label and event name stay valid even if the entry is replaced or erased
        // while the event is sent.
        const Route route = it->second;
        events.emit_to(route.label, route.event, Json{{"shortcut", shortcut}, {"state", key_state_name(key)}});
    });
    if (!opened.ok()) return Error{opened.error()};
    state.grabber = std::move(opened).value();
    return state.grabber.get();
}

Result<Json> register_shortcuts(const CommandCall& call, EventHub& events,
                                const std::function<std::string()>& display_name) {
    if (is_wayland_session()) return fail(kUnsupported);
    auto shortcuts = shortcut_list(call);
    if (!shortcuts.ok()) return fail(shortcuts.error());
    auto handler = call.arg<std::string>("handler");
    if (!handler.ok()) return fail(handler.error());
    // Checked before the grabber is opened, so a bad handler name leaves existing grabs and routes
    // as they were.
    if (!is_valid_event_name(handler.value())) return fail("Invalid event name `" + handler.value() + "`");
    auto keys = grabber(events, display_name);
    if (!keys.ok()) return fail(keys.error());
    std::vector<std::string> grabbed;
    for (const std::string& shortcut : shortcuts.value()) {
        if (keys.value()->is_grabbed(shortcut)) {
            // Held already (by this window's page before it was reloaded, say): its presses go to
            // the new handler from now on.
            registry().routes[shortcut] = Route{call.window_label, handler.value()};
            // Not added to `grabbed`: if a later shortcut in this call fails, a key that was held
            // before the call must not be released.
            continue;
        }
        auto done = keys.value()->grab(shortcut);
        if (!done.ok()) {
            // All or nothing: the shortcuts of this call that did grab are let go again.
            for (const std::string& earlier : grabbed) {
                keys.value()->ungrab(earlier);
                registry().routes.erase(earlier);
            }
            return fail(done.error());
        }
        grabbed.push_back(shortcut);
        registry().routes[shortcut] = Route{call.window_label, handler.value()};
    }
    return Json(nullptr);
}

Result<Json> unregister_shortcuts(const CommandCall& call) {
    if (is_wayland_session()) return fail(kUnsupported);
    auto shortcuts = shortcut_list(call);
    if (!shortcuts.ok()) return fail(shortcuts.error());
    for (const std::string& shortcut : shortcuts.value()) {
        // With no grabber open nothing can be held, and releasing is no reason to connect to the
        // display.
        if (registry().grabber) registry().grabber->ungrab(shortcut);
        registry().routes.erase(shortcut);
    }
    return Json(nullptr);
}

Result<Json> shortcut_is_registered(const CommandCall& call) {
    if (is_wayland_session()) return fail(kUnsupported);
    auto shortcut = call.arg<std::string>("shortcut");
    if (!shortcut.ok()) return fail(shortcut.error());
    // Answers false without opening the display when no grabber exists yet.
    return Json(registry().grabber != nullptr && registry().grabber->is_grabbed(shortcut.value()));
}

}  // namespace

// The commands keep a reference to `events` but their own copy of `display_name`, so only the hub
// has to outlive the table.
void register_global_shortcut_services(CommandTable& table, EventHub& events,
                                       const std::function<std::string()>& display_name) {
    table.add_main("plugin:global-shortcut|register", [&events, display_name](const CommandCall& call) {
        return register_shortcuts(call, events, display_name);
    });
    table.add_main("plugin:global-shortcut|unregister", unregister_shortcuts);
    table.add_main("plugin:global-shortcut|is_registered", shortcut_is_registered);
}

// Afterwards the registry is as empty as at start-up, and the next register call opens a new
// grabber with a freshly asked display name.
void release_global_shortcuts() {
    registry().routes.clear();
    registry().grabber.reset();
}

}  // namespace quillframe
