#pragma once

#include "desktop/accelerator.h"
#include "util/result.h"

#include <X11/Xlib.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace quillframe {

/// "Pressed" or "Released", as the shortcut events carry it.
enum class KeyState { Pressed, Released };
const char* key_state_name(KeyState state);

/// System-wide key grabs on the root window of an X display, on a connection of its own whose
/// events are read from the thread's default GLib main context. Each shortcut is grabbed with
/// every combination of Caps Lock and Num Lock, so the locks never stop it from firing; key
/// repeat is reported as further presses without releases in between.
class X11ShortcutGrabber {
public:
    using Listener = std::function<void(const std::string& shortcut, KeyState state)>;

    /// Connects to `display_name` ("" means $DISPLAY).
    static Result<std::unique_ptr<X11ShortcutGrabber>> open(const std::string& display_name, Listener listener);
    X11ShortcutGrabber(const X11ShortcutGrabber&) = delete;
    X11ShortcutGrabber& operator=(const X11ShortcutGrabber&) = delete;
    ~X11ShortcutGrabber();

    /// Grabs the shortcut's key. A key another client already holds fails this shortcut alone
    /// and leaves nothing of it grabbed.
    Result<Unit> grab(const std::string& shortcut);
    /// Releases the shortcut's grabs; unknown shortcuts are ignored.
    void ungrab(const std::string& shortcut);
    [[nodiscard]] bool is_grabbed(const std::string& shortcut) const;

    /// Reads and dispatches every event the connection has received.
    void dispatch_pending();

private:
    struct Binding {
        KeyCode keycode = 0;
        unsigned modifiers = 0;
    };

    X11ShortcutGrabber(Display* display, Listener listener);
    void apply_grab(const Binding& binding, bool grab);
    void on_key(const XKeyEvent& event);

    Display* display_;
    Window root_;
    unsigned num_lock_mask_ = 0;
    Listener listener_;
    unsigned watch_id_ = 0;
    std::map<std::string, Binding, std::less<>> bindings_;
    std::set<std::string, std::less<>> held_;
};

}  // namespace quillframe
