/*
 * Registers the window commands that pages call and turns their arguments into calls on
 * WindowManager, GTK and GDK. Commands that act on an existing window mostly go through
 * add_window_action, which looks the window up on every call and hands the action a live
 * AppWindow. Arguments are read and checked before a window is touched, and the first failure
 * becomes the command's error. Incoming sizes and positions are brought to logical pixels, while
 * monitor records go out in physical ones. The handlers keep a reference to the WindowManager, so
 * it must outlive the command table's use of them.
 */
#include "shell/window_services.h"

#include "shell/command_table.h"
#include "shell/windows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace quillframe {

namespace {

using WindowAction = std::function<Result<Json>(AppWindow&, const CommandCall&)>;

/// The window a call names with `label`, or the caller's own window.
Result<AppWindow*> target(WindowManager& windows, const CommandCall& call) {
    // An unreadable `label` is an error rather than a reason to fall back, because falling back
    // would act on the caller's own window instead of the one it meant.
    auto label = call.optional_arg<std::string>("label");
    if (!label.ok()) return Error{label.error()};
    const std::string name = label.value().value_or(call.window_label);
    AppWindow* window = windows.find(name);
    if (window == nullptr) return fail("No window labelled `" + name + "`");
    return window;
}

// Registers `name` under the plugin prefix, so "show" becomes `plugin:window|show`. The window is
// resolved when the command runs, not here: windows created later are found, and a label whose
// window is gone gives an error. The action is copied into the handler, so the argument may be a
// temporary.
void add_window_action(CommandTable& table, WindowManager& windows, const std::string& name,
                       const WindowAction& action) {
    table.add_main("plugin:window|" + name, [&windows, action](const CommandCall& call) -> Result<Json> {
        auto window = target(windows, call);
        if (!window.ok()) return fail(window.error());
        return action(*window.value(), call);
    });
}

using FlagSetter = void (*)(AppWindow&, bool);

// Reads the required boolean before calling the setter, so a missing or mistyped `value` leaves
// the window as it was. A FlagSetter is a plain function pointer, so the lambdas passed here
// cannot capture anything.
void add_flag(CommandTable& table, WindowManager& windows, const std::string& name, FlagSetter setter) {
    add_window_action(table, windows, name, [setter](AppWindow& window, const CommandCall& call) -> Result<Json> {
        auto value = call.arg<bool>("value");
        if (!value.ok()) return fail(value.error());
        setter(window, value.value());
        return Json(nullptr);
    });
}

/// Window sizes and positions are GTK ints; anything wider must be refused, not wrapped.
bool fits_int(double value) {
    // Both int limits are exact as doubles, so the bounds are inclusive: 2147483647 passes and
    // 2147483648 does not. NaN fails both comparisons. Callers rely on this before casting, since
    // casting a double outside int's range is undefined behaviour.
    return value >= static_cast<double>(std::numeric_limits<int>::min()) &&
           value <= static_cast<double>(std::numeric_limits<int>::max());
}

/// Converts physical pixels to the logical pixels GTK works in when the call asks for it.
Result<std::pair<int, int>> logical_pair(const AppWindow& window, const CommandCall& call, const char* a,
                                         const char* b) {
    auto first = call.arg<double>(a);
    if (!first.ok()) return Error{first.error()};
    auto second = call.arg<double>(b);
    if (!second.ok()) return Error{second.error()};
    auto physical = call.optional_arg<bool>("physical");
    if (!physical.ok()) return Error{physical.error()};
    if (!std::isfinite(first.value()) || !std::isfinite(second.value())) {
        return fail(std::string("`") + a + "` and `" + b + "` must be finite numbers");
    }
    // scale_factor returns at least 1, so the division is defined. Halves round away from zero: a
    // physical width of 1001 at scale 2 is 500.5 and becomes 501.
    const double scale = physical.value().value_or(false) ? WindowManager::scale_factor(window) : 1.0;
    const double logical_first = std::round(first.value() / scale);
    const double logical_second = std::round(second.value() / scale);
    // The range is tested after scaling because that is the value being cast: 3000000000 physical
    // pixels at scale 2 give 1500000000, which fits.
    if (!fits_int(logical_first) || !fits_int(logical_second)) {
        return fail(std::string("`") + a + "` and `" + b + "` are out of range");
    }
    return std::pair<int, int>{static_cast<int>(logical_first), static_cast<int>(logical_second)};
}

/// The whole desktop in logical pixels: the root window spans every monitor.
std::pair<int, int> screen_size() {
    GdkWindow* root = gdk_get_default_root_window();
    return {gdk_window_get_width(root), gdk_window_get_height(root)};
}

// Starts from the defaults in WindowOptions and overwrites those whose keys are present. Whether
// the label is permitted or already taken, and whether the page is acceptable, is decided later by
// WindowManager::create.
Result<WindowOptions> options_from(const CommandCall& call) {
    WindowOptions options;
    auto label = call.arg<std::string>("label");
    if (!label.ok()) return Error{label.error()};
    options.label = label.value();
    auto page = call.optional_arg<std::string>("url");
    if (!page.ok()) return Error{page.error()};
    options.page = page.value().value_or("index.html");
    // An absent key counts as success and keeps the default. Reading 64 bits first lets a value
    // too wide for int be refused with a message. The conversion to double may round huge values,
    // but those are far outside the int range anyway.
    auto read_int = [&call](const char* key, int& into) -> Status {
        auto value = call.optional_arg<std::int64_t>(key);
        if (!value.ok()) return Error{value.error()};
        if (!value.value().has_value()) return Unit{};
        if (!fits_int(static_cast<double>(*value.value()))) return fail(std::string("`") + key + "` is out of range");
        into = static_cast<int>(*value.value());
        return Unit{};
    };
    auto read_bool = [&call](const char* key, bool& into) -> Status {
        auto value = call.optional_arg<bool>(key);
        if (!value.ok()) return Error{value.error()};
        if (value.value().has_value()) into = *value.value();
        return Unit{};
    };
    // The braced list runs all the reads, in the order written, before the loop looks at a result.
    // With both a bad `width` and a bad `height`, the error for `width` is returned and the partly
    // filled options are dropped.
    for (const auto& status :
         {read_int("width", options.width), read_int("height", options.height),
          read_bool("resizable", options.resizable), read_bool("decorations", options.decorations),
          read_bool("alwaysOnTop", options.always_on_top), read_bool("skipTaskbar", options.skip_taskbar),
          read_bool("fullscreen", options.fullscreen), read_bool("visible", options.visible),
          read_bool("focus", options.focus), read_bool("center", options.center),
          read_bool("transparent", options.transparent)}) {
        if (!status.ok()) return Error{status.error()};
    }
    auto x = call.optional_arg<std::int64_t>("x");
    auto y = call.optional_arg<std::int64_t>("y");
    if (!x.ok()) return Error{x.error()};
    if (!y.ok()) return Error{y.error()};
    // A position counts only as a pair: with `x` alone both fields stay unset, and apply_geometry
    // does not move the window.
    if (x.value() && y.value()) {
        if (!fits_int(static_cast<double>(*x.value())) || !fits_int(static_cast<double>(*y.value()))) {
            return fail("`x` and `y` are out of range");
        }
        options.x = static_cast<int>(*x.value());
        options.y = static_cast<int>(*y.value());
    }
    auto title = call.optional_arg<std::string>("title");
    if (!title.ok()) return Error{title.error()};
    if (title.value()) options.title = *title.value();
    return options;
}

// The size is in logical pixels; the scale goes with it so that the page can work out physical
// ones, 800 × 600 at scale 2 being 1600 × 1200.
Json size_json(int width, int height, int scale) {
    return Json{{"width", width}, {"height", height}, {"scaleFactor", scale}};
}

void register_geometry(CommandTable& table, WindowManager& windows) {
    add_window_action(table, windows, "set_size", [](AppWindow& w, const CommandCall& call) -> Result<Json> {
        auto size = logical_pair(w, call, "width", "height");
        if (!size.ok()) return fail(size.error());
        const auto [screen_width, screen_height] = screen_size();
        // The limit is the whole desktop, not the window's current monitor, so a window may span
        // several monitors. Too large a size is refused, not clamped.
        auto fits = check_window_size(size.value().first, size.value().second, screen_width, screen_height);
        if (!fits.ok()) return fail(fits.error());
        // check_window_size sets no lower limit, and GTK requires positive sizes here: a request
        // for 0 × -5 becomes 1 × 1.
        gtk_window_resize(w.window, std::max(1, size.value().first), std::max(1, size.value().second));
        return Json(nullptr);
    });
    add_window_action(table, windows, "set_position", [](AppWindow& w, const CommandCall& call) -> Result<Json> {
        auto position = logical_pair(w, call, "x", "y");
        if (!position.ok()) return fail(position.error());
        gtk_window_move(w.window, position.value().first, position.value().second);
        return Json(nullptr);
    });
    add_window_action(table, windows, "inner_size", [](AppWindow& w, const CommandCall&) -> Result<Json> {
        int width = 0;
        int height = 0;
        gtk_window_get_size(w.window, &width, &height);
        return size_json(width, height, WindowManager::scale_factor(w));
    });
    add_window_action(table, windows, "outer_position", [](AppWindow& w, const CommandCall&) -> Result<Json> {
        int x = 0;
        int y = 0;
        // GTK reports the position in the same terms gtk_window_move takes, so a page can hand the
        // values back to `set_position` without `physical`.
        gtk_window_get_position(w.window, &x, &y);
        return Json{{"x", x}, {"y", y}, {"scaleFactor", WindowManager::scale_factor(w)}};
    });
    add_window_action(table, windows, "scale_factor", [](AppWindow& w, const CommandCall&) -> Result<Json> {
        return Json(WindowManager::scale_factor(w));
    });
}

void register_visibility(CommandTable& table, WindowManager& windows) {
    // The outer lambda captures by reference because it is used only inside this function. The
    // handler it registers lives on in the table, so that one holds a copy of the function
    // pointer.
    auto simple = [&](const char* name, void (*action)(GtkWindow*)) {
        add_window_action(table, windows, name, [action](AppWindow& w, const CommandCall&) -> Result<Json> {
            action(w.window);
            return Json(nullptr);
        });
    };
    simple("show", [](GtkWindow* w) { gtk_widget_show(GTK_WIDGET(w)); });
    simple("hide", [](GtkWindow* w) { gtk_widget_hide(GTK_WIDGET(w)); });
    simple("minimize", gtk_window_iconify);
    simple("unminimize", gtk_window_deiconify);
    simple("maximize", gtk_window_maximize);
    // Focus never shows a hidden window: a page loaded ahead of time in a hidden window asks for
    // focus as it starts, before the caller has placed the window and shown it.
    simple("set_focus", [](GtkWindow* w) {
        if (gtk_widget_get_visible(GTK_WIDGET(w))) gtk_window_present(w);
    });
    add_window_action(table, windows, "is_visible", [](AppWindow& w, const CommandCall&) -> Result<Json> {
        // This is GTK's own visible flag: a minimised window, or one behind others, still counts
        // as visible.
        return Json(static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(w.window))));
    });
    add_window_action(table, windows, "close", [&windows](AppWindow& w, const CommandCall&) -> Result<Json> {
        // The label is copied because closing can destroy the AppWindow, and `w.label` with it,
        // while the manager still works with the string. For the same reason `w` must not be used
        // after this call or after `destroy` below.
        windows.request_close(std::string(w.label));
        return Json(nullptr);
    });
    add_window_action(table, windows, "destroy", [&windows](AppWindow& w, const CommandCall&) -> Result<Json> {
        windows.destroy(std::string(w.label));
        return Json(nullptr);
    });
}

// These calls are requests to the window manager, so a successful reply does not mean that the new
// state is already in effect.
void register_flags(CommandTable& table, WindowManager& windows) {
    add_flag(table, windows, "set_fullscreen",
             [](AppWindow& w, bool on) { on ? gtk_window_fullscreen(w.window) : gtk_window_unfullscreen(w.window); });
    add_flag(table, windows, "set_always_on_top",
             [](AppWindow& w, bool on) { gtk_window_set_keep_above(w.window, on); });
    add_flag(table, windows, "set_decorations", [](AppWindow& w, bool on) { gtk_window_set_decorated(w.window, on); });
    add_flag(table, windows, "set_skip_taskbar", [](AppWindow& w, bool on) {
        gtk_window_set_skip_taskbar_hint(w.window, on);
        gtk_window_set_skip_pager_hint(w.window, on);
    });
}

MonitorGeometry read_monitor(GdkMonitor* monitor) {
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    // The model can be null, and building a std::string from a null pointer is undefined. The
    // values below are positional and must follow the field order of MonitorGeometry.
    const char* model = gdk_monitor_get_model(monitor);
    return MonitorGeometry{model != nullptr ? model : "",
                           area.x,
                           area.y,
                           area.width,
                           area.height,
                           gdk_monitor_get_scale_factor(monitor),
                           gdk_monitor_is_primary(monitor) != FALSE};
}

/// The monitor showing most of the window; before the window is realised, the primary one.
GdkMonitor* monitor_of(const AppWindow& window, GdkDisplay* display) {
    if (GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window.window))) {
        return gdk_display_get_monitor_at_window(display, surface);
    }
    // A display may have no primary monitor; the first one then stands in. With no monitors at all
    // the result is null, which `current_monitor` checks for.
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    return primary != nullptr ? primary : gdk_display_get_monitor(display, 0);
}

void register_monitors(CommandTable& table, WindowManager& windows) {
    // Registered directly on the table because it concerns no window. Without a display the page
    // gets an empty list, not an error.
    table.add_main("plugin:window|available_monitors", [](const CommandCall&) -> Result<Json> {
        Json list = Json::array();
        GdkDisplay* display = gdk_display_get_default();
        if (display == nullptr) return list;
        const int count = gdk_display_get_n_monitors(display);
        for (int index = 0; index < count; ++index) {
            if (GdkMonitor* monitor = gdk_display_get_monitor(display, index)) {
                list.push_back(monitor_json(read_monitor(monitor)));
            }
        }
        return list;
    });
    add_window_action(table, windows, "current_monitor", [](AppWindow& w, const CommandCall&) -> Result<Json> {
        GdkDisplay* display = gdk_display_get_default();
        GdkMonitor* monitor = display != nullptr ? monitor_of(w, display) : nullptr;
        if (monitor == nullptr) return Json(nullptr);
        return monitor_json(read_monitor(monitor));
    });
}

}  // namespace

// The limits are inclusive and the smaller of desktop and kMaxWindowSide wins on each side. On a
// 3840 × 1080 desktop 3840 × 1080 passes and 3841 × 600 fails; on one 40000 wide the widest window
// is 32000. Zero and negative sizes pass.
Status check_window_size(int width, int height, int screen_width, int screen_height) {
    const int widest = std::min(screen_width, kMaxWindowSide);
    const int tallest = std::min(screen_height, kMaxWindowSide);
    if (width <= widest && height <= tallest) return Unit{};
    return fail("The window size " + std::to_string(width) + " × " + std::to_string(height) +
                " is larger than the screen can show (at most " + std::to_string(widest) + " × " +
                std::to_string(tallest) + ")");
}

Json monitor_json(const MonitorGeometry& monitor) {
    // A scale below 1 is treated as 1. The 64-bit type makes the products below 64-bit too, so
    // they cannot overflow int: x 1920 at scale 2 is sent as 3840.
    const std::int64_t scale = monitor.scale > 0 ? monitor.scale : 1;
    return Json{{"name", monitor.name},           {"x", monitor.x * scale},           {"y", monitor.y * scale},
                {"width", monitor.width * scale}, {"height", monitor.height * scale}, {"scaleFactor", scale},
                {"isPrimary", monitor.primary}};
}

void register_window_services(CommandTable& table, WindowManager& windows) {
    // This bypasses add_window_action because `label` names a window that does not exist yet,
    // which the lookup in target would refuse.
    table.add_main("plugin:window|create", [&windows](const CommandCall& call) -> Result<Json> {
        auto options = options_from(call);
        if (!options.ok()) return fail(options.error());
        // Windows start at any size the toolkit can make; `set_size` later keeps them on the screen.
        auto fits = check_window_size(options.value().width, options.value().height, kMaxWindowSide, kMaxWindowSide);
        if (!fits.ok()) return fail(fits.error());
        auto created = windows.create(options.value());
        if (!created.ok()) return fail(created.error());
        return Json(nullptr);
    });
    table.add_main("plugin:window|exists", [&windows](const CommandCall& call) -> Result<Json> {
        auto label = call.arg<std::string>("label");
        if (!label.ok()) return fail(label.error());
        // Here `label` is required, with no fallback to the caller's window, and an unknown one is
        // the answer false instead of an error.
        return Json(windows.find(label.value()) != nullptr);
    });
    table.add_main("plugin:window|current_label",
                   [](const CommandCall& call) -> Result<Json> { return Json(call.window_label); });
    // A page loaded ahead of time in a hidden standby window waits here until the window is handed out.
    table.add_async("plugin:window|await_activation", [&windows](const CommandCall& call, Reply reply) {
        // The reply moves into the activation callback, so the command stays unanswered after this
        // handler returns, until that callback runs.
        windows.await_activation(call.window_label, [reply = std::move(reply)] { reply(Json(true)); });
    });
    // A page covered by a native picture of what it shows has painted that picture itself.
    table.add_main("plugin:window|reveal_page", [&windows](const CommandCall& call) -> Result<Json> {
        // The label comes from the call itself, not from an argument, so a page can uncover only
        // its own window.
        windows.reveal_page(call.window_label);
        return Json(nullptr);
    });
    // The standby overlay costs a page's memory: it is kept only while captures use the overlay.
    table.add_main("plugin:window|set_overlay_standby", [&windows](const CommandCall& call) -> Result<Json> {
        auto enabled = call.arg<bool>("enabled");
        if (!enabled.ok()) return fail(enabled.error());
        windows.set_standby_enabled(enabled.value());
        return Json(nullptr);
    });
    register_visibility(table, windows);
    register_geometry(table, windows);
    register_flags(table, windows);
    register_monitors(table, windows);
}

}  // namespace quillframe
