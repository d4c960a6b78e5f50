/*
 * Grabs keys on an X root window and turns their events into pressed and released calls to a
 * listener. A GLib watch on the connection's socket runs dispatch_pending, which hands key events
 * to on_key. `bindings_` maps each shortcut text to its key, and `held_` remembers which are down.
 * The X server reports a refused grab asynchronously, so grab() syncs before it reads the error.
 */
#include "desktop/x11_global_shortcuts.h"

#include "platform/x11_errors.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <glib-unix.h>

#include <array>

namespace quillframe {

namespace {

// The modifiers that tell shortcuts apart; on_key drops the others, such as Caps Lock, before
// comparing.
constexpr unsigned kShortcutModifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

// Num Lock has no fixed modifier bit, so it is looked up in the server's map: found in row 4 it
// gives 1 << 4 = 16, which is Mod2Mask. The result is 0 when the keyboard has no such key, as code
// 0 would match the map's empty slots.
unsigned find_num_lock_mask(Display* display) {
    const KeyCode num_lock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display);
    if (map == nullptr) return 0;
    unsigned mask = 0;
    for (int modifier = 0; modifier < 8 && num_lock != 0; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (map->modifiermap[modifier * map->max_keypermod + k] == num_lock) mask = 1U << modifier;
        }
    }
    XFreeModifiermap(map);
    return mask;
}

std::string quoted(const std::string& shortcut) {
    return "\"" + shortcut + "\"";
}

}  // namespace

const char* key_state_name(KeyState state) {
    return state == KeyState::Pressed ? "Pressed" : "Released";
}

Result<std::unique_ptr<X11ShortcutGrabber>> X11ShortcutGrabber::open(const std::string& display_name,
                                                                     Listener listener) {
    Display* display = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
    if (display == nullptr) return fail("Cannot open the X display for global shortcuts");
    return std::unique_ptr<X11ShortcutGrabber>(new X11ShortcutGrabber(display, std::move(listener)));
}

X11ShortcutGrabber::X11ShortcutGrabber(Display* display, Listener listener)
    : display_(display), root_(DefaultRootWindow(display)), listener_(std::move(listener)) {
    // Done before the first grab, whose errors grab() reads back.
    watch_x11_errors(display_);
    num_lock_mask_ = find_num_lock_mask(display_);
    // Held keys then repeat as presses alone, not as release-and-press pairs.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display_, True, &supported);
    watch_id_ = g_unix_fd_add(
        ConnectionNumber(display_), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
        +[](int, GIOCondition condition, gpointer self) -> gboolean {
            auto* grabber = static_cast<X11ShortcutGrabber*>(self);
            if ((condition & (G_IO_HUP | G_IO_ERR)) != 0) {
                // Returning G_SOURCE_REMOVE destroys the source, so the destructor must not remove
                // it again.
                grabber->watch_id_ = 0;
                return G_SOURCE_REMOVE;
            }
            grabber->dispatch_pending();
            return G_SOURCE_CONTINUE;
        },
        this);
}

X11ShortcutGrabber::~X11ShortcutGrabber() {
    // The watch goes first, because its callback uses this object.
    if (watch_id_ != 0) g_source_remove(watch_id_);
    for (const auto& [shortcut, binding] : bindings_) apply_grab(binding, false);
    XSync(display_, False);
    unwatch_x11_errors(display_);
    XCloseDisplay(display_);
}

void X11ShortcutGrabber::apply_grab(const Binding& binding, bool grab) {
    // The server matches modifiers exactly, so each lock state needs its own grab. For Control (4)
    // with Num Lock on Mod2 (16), these are 4, 6, 20 and 22. Without a Num Lock bit, two of them
    // simply repeat.
    const std::array<unsigned, 4> locks{0U, LockMask, num_lock_mask_, LockMask | num_lock_mask_};
    for (unsigned lock : locks) {
        const unsigned modifiers = binding.modifiers | lock;
        if (grab) {
            XGrabKey(display_, binding.keycode, modifiers, root_, True, GrabModeAsync, GrabModeAsync);
        } else {
            XUngrabKey(display_, binding.keycode, modifiers, root_);
        }
    }
}

Result<Unit> X11ShortcutGrabber::grab(const std::string& shortcut) {
    if (bindings_.contains(shortcut)) return fail("Shortcut " + quoted(shortcut) + " is already registered");
    auto accelerator = parse_accelerator(shortcut);
    if (!accelerator.ok()) return fail(accelerator.error());
    const Binding binding{XKeysymToKeycode(display_, accelerator.value().keysym), accelerator.value().modifiers};
    if (binding.keycode == 0) return fail("The key of shortcut " + quoted(shortcut) + " is not on this keyboard");
    for (const auto& [other, existing] : bindings_) {
        // Two spellings can mean one key. The server accepts a repeated grab from the same client,
        // so the clash has to be caught here.
        if (existing.keycode == binding.keycode && existing.modifiers == binding.modifiers) {
            return fail("Shortcut " + quoted(shortcut) + " is the same key as " + quoted(other));
        }
    }
    (void)take_x11_error(display_);
    apply_grab(binding, true);
    // Waits until the server has handled all the grabs, so that an error from any of them has
    // arrived.
    XSync(display_, False);
    const int error = take_x11_error(display_);
    if (error != 0) {
        // Ungrabbing releases only this client's grabs: the other client keeps its own.
        apply_grab(binding, false);
        XSync(display_, False);
        (void)take_x11_error(display_);
        if (error == BadAccess)
            return fail("Shortcut " + quoted(shortcut) + " is already taken by another application");
        return fail("Shortcut " + quoted(shortcut) + " could not be grabbed: " + describe_x11_error(display_, error));
    }
    // Stored only after success, so a failed shortcut can be tried again.
    bindings_.emplace(shortcut, binding);
    return Unit{};
}

void X11ShortcutGrabber::ungrab(const std::string& shortcut) {
    auto it = bindings_.find(shortcut);
    if (it == bindings_.end()) return;
    apply_grab(it->second, false);
    XSync(display_, False);
    (void)take_x11_error(display_);
    // Forgets a key that is still down, so its later release is not reported.
    held_.erase(shortcut);
    bindings_.erase(it);
}

bool X11ShortcutGrabber::is_grabbed(const std::string& shortcut) const {
    return bindings_.contains(shortcut);
}

void X11ShortcutGrabber::dispatch_pending() {
    // Drains the whole queue: events Xlib has already read no longer make the socket readable, so
    // the watch would not fire for them.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == KeyPress || event.type == KeyRelease) {
            on_key(event.xkey);
        } else if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
        }
    }
}

void X11ShortcutGrabber::on_key(const XKeyEvent& event) {
    const unsigned modifiers = event.state & kShortcutModifiers;
    for (const auto& [shortcut, binding] : bindings_) {
        if (binding.keycode != event.keycode) continue;
        if (event.type == KeyPress && binding.modifiers == modifiers) {
            // Repeats land here too; the set ignores the duplicate, but the listener is still
            // called.
            held_.insert(shortcut);
            // The listener may change the bindings: nothing of the loop is used after it.
            const std::string name = shortcut;
            listener_(name, KeyState::Pressed);
            return;
        }
        // A release matches the shortcut that was pressed, whichever modifiers are still down.
        if (event.type == KeyRelease && held_.erase(shortcut) > 0) {
            const std::string name = shortcut;
            listener_(name, KeyState::Released);
            return;
        }
    }
}

}  // namespace quillframe
