#pragma once

#include "desktop/color_scheme_values.h"
#include "desktop/gnome_color_scheme.h"
#include "shell/shared_state.h"
#include "util/gobject_ptr.h"

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

namespace quillframe {

/// Follows the desktop's light/dark preference: the XDG desktop portal's Settings interface
/// (`ReadOne`, or `Read` on portals before version 2, then every `SettingChanged` the portal's
/// own connection sends), or, when the portal cannot tell, GNOME's color-scheme setting if that
/// is installed. With neither, it reports nothing. Every D-Bus call is asynchronous; lives on
/// the main thread.
class DesktopColorScheme {
public:
    using Sink = std::function<void(ColorScheme)>;

    explicit DesktopColorScheme(Sink sink);
    DesktopColorScheme(const DesktopColorScheme&) = delete;
    DesktopColorScheme& operator=(const DesktopColorScheme&) = delete;
    ~DesktopColorScheme();

    /// Connects to the session bus and asks the portal; returns at once.
    void start();

private:
    static void on_bus(GObject* source, GAsyncResult* result, gpointer self);
    void watch_portal();
    void read(const char* method, GAsyncReadyCallback done);
    static void on_read_one(GObject* source, GAsyncResult* result, gpointer self);
    static void on_read(GObject* source, GAsyncResult* result, gpointer self);
    void accept_reply(GVariant* reply);
    static void on_setting_changed(GDBusConnection* connection, const gchar* sender, const gchar* path,
                                   const gchar* interface, const gchar* signal, GVariant* parameters, gpointer self);
    static void on_portal_appeared(GDBusConnection* connection, const gchar* name, const gchar* owner, gpointer self);
    static void on_portal_vanished(GDBusConnection* connection, const gchar* name, gpointer self);
    void follow_gnome_setting(const std::string& reason);

    Sink sink_;
    GObjectPtr<GCancellable> cancellable_;
    GObjectPtr<GDBusConnection> bus_;
    guint subscription_ = 0;
    guint portal_watch_ = 0;
    std::string portal_owner_;
    std::unique_ptr<GnomeColorSchemeSetting> gnome_setting_;
};

/// Keeps GTK's "gtk-application-prefer-dark-theme", from which WebKitGTK derives every page's
/// `prefers-color-scheme`, in step with the desktop's preference, and keeps the follower in
/// `state`. Call on the main thread once GTK is initialised.
void follow_desktop_color_scheme(SharedState& state);

}  // namespace quillframe
