#pragma once

#include "env_guard.h"
#include "x11_test_desktop.h"

#include <gtk/gtk.h>

namespace quillframe::test {

/// GTK on a private Xvfb of 320 × 240 × 24, shared by every test of the process: GTK keeps the first
/// display it opens. False when Xvfb or GTK could not start.
inline bool gtk_on_private_display() {
    static const bool ready = [] {
        static const auto server = XvfbDisplay::start("320x240x24");
        if (!server) return false;
        EnvGuard env({"WAYLAND_DISPLAY"});
        env.set("DISPLAY", server->name());
        env.set("GDK_BACKEND", "x11");
        return gtk_init_check(nullptr, nullptr) == TRUE;
    }();
    return ready;
}

}  // namespace quillframe::test
