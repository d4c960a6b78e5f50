#include "desktop/color_scheme.h"

#include "platform/portal_names.h"
#include "util/glib_error.h"

#include <gtk/gtk.h>

#include <cstdio>

namespace quillframe {

namespace {

constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
// A portal started on demand by this call can take a few seconds; nothing waits on it.
constexpr int kReadTimeoutMs = 10'000;

/// True when the call was cancelled because its owner is gone: the callback must not touch it.
bool cancelled(const GError* error) {
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) != FALSE;
}

/// The ordinary ways of having no portal to ask: nobody owns the name and nothing starts it.
bool no_portal(const GError* error) {
    return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) != FALSE ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) != FALSE;
}

/// Sets GTK's prefer-dark flag for a preference; with no preference GTK's own value returns.
class GtkDarkThemeSwitch {
public:
    GtkDarkThemeSwitch() : settings_(GObjectPtr<GtkSettings>::ref(gtk_settings_get_default())) {
        if (settings_) g_object_get(settings_.get(), "gtk-application-prefer-dark-theme", &gtk_own_, nullptr);
    }

    void apply(ColorScheme scheme) const {
        if (!settings_) return;
        const gboolean wanted = prefer_dark_theme(scheme, gtk_own_ != FALSE) ? TRUE : FALSE;
        gboolean current = FALSE;
        g_object_get(settings_.get(), "gtk-application-prefer-dark-theme", &current, nullptr);
        if (current != wanted) g_object_set(settings_.get(), "gtk-application-prefer-dark-theme", wanted, nullptr);
    }

private:
    GObjectPtr<GtkSettings> settings_;
    gboolean gtk_own_ = FALSE;
};

/// The reply of a finished portal call, or null with `error` set. A cancelled call gives null
/// and no error: its follower is gone and must not be touched.
GVariant* finish_call(GObject* source, GAsyncResult* result, GError** error) {
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error);
    if (reply == nullptr && cancelled(*error)) g_clear_error(error);
    return reply;
}

}  // namespace

DesktopColorScheme::DesktopColorScheme(Sink sink) : sink_(std::move(sink)), cancellable_(g_cancellable_new()) {}

DesktopColorScheme::~DesktopColorScheme() {
    g_cancellable_cancel(cancellable_.get());
    if (portal_watch_ != 0) g_bus_unwatch_name(portal_watch_);
    if (subscription_ != 0) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
}

void DesktopColorScheme::start() {
    g_bus_get(G_BUS_TYPE_SESSION, cancellable_.get(), &DesktopColorScheme::on_bus, this);
}

void DesktopColorScheme::on_bus(GObject*, GAsyncResult* result, gpointer self) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_finish(result, &error);
    if (bus == nullptr && cancelled(error)) {
        g_clear_error(&error);
        return;
    }
    auto* follower = static_cast<DesktopColorScheme*>(self);
    if (bus == nullptr) {
        follower->follow_gnome_setting("no session bus: " + take_error_message(error));
        return;
    }
    follower->bus_.reset(bus);
    follower->watch_portal();
    follower->read("ReadOne", &DesktopColorScheme::on_read_one);
}

/// Learns which connection owns the portal's name, and listens for its changes to the setting.
void DesktopColorScheme::watch_portal() {
    portal_watch_ = g_bus_watch_name_on_connection(bus_.get(), kPortalBusName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                   &DesktopColorScheme::on_portal_appeared,
                                                   &DesktopColorScheme::on_portal_vanished, this, nullptr);
    subscription_ = g_dbus_connection_signal_subscribe(bus_.get(), kPortalBusName, kSettingsInterface, "SettingChanged",
                                                       kPortalPath, kAppearanceNamespace, G_DBUS_SIGNAL_FLAGS_NONE,
                                                       &DesktopColorScheme::on_setting_changed, this, nullptr);
}

/// Asks for the setting with `method`; the reply's type is checked by `accept_reply`, not by GDBus,
/// so a malformed answer is reported as such.
void DesktopColorScheme::read(const char* method, GAsyncReadyCallback done) {
    g_dbus_connection_call(bus_.get(), kPortalBusName, kPortalPath, kSettingsInterface, method,
                           g_variant_new("(ss)", kAppearanceNamespace, kColorSchemeKey), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, kReadTimeoutMs, cancellable_.get(), done, this);
}

void DesktopColorScheme::on_read_one(GObject* source, GAsyncResult* result, gpointer self) {
    GError* error = nullptr;
    GVariant* reply = finish_call(source, result, &error);
    if (reply == nullptr && error == nullptr) return;
    auto* follower = static_cast<DesktopColorScheme*>(self);
    if (reply != nullptr) {
        follower->accept_reply(reply);
    } else if (fallback_after_read_one_error(error) == ReadOneFallback::OlderRead) {
        g_clear_error(&error);
        follower->read("Read", &DesktopColorScheme::on_read);
    } else {
        const bool expected = no_portal(error);
        const std::string message = take_error_message(error);
        follower->follow_gnome_setting(expected ? "" : "the portal's ReadOne failed: " + message);
    }
}

void DesktopColorScheme::on_read(GObject* source, GAsyncResult* result, gpointer self) {
    GError* error = nullptr;
    GVariant* reply = finish_call(source, result, &error);
    if (reply == nullptr && error == nullptr) return;
    auto* follower = static_cast<DesktopColorScheme*>(self);
    if (reply != nullptr) {
        follower->accept_reply(reply);
    } else {
        follower->follow_gnome_setting("the portal's Read failed: " + take_error_message(error));
    }
}

/// Takes the reply's reference.
void DesktopColorScheme::accept_reply(GVariant* reply) {
    auto scheme = color_scheme_from_read_reply(reply);
    g_variant_unref(reply);
    if (scheme.ok()) {
        sink_(scheme.value());
    } else {
        follow_gnome_setting(scheme.error());
    }
}

void DesktopColorScheme::on_setting_changed(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                                            const gchar*, GVariant* parameters, gpointer self) {
    auto* follower = static_cast<DesktopColorScheme*>(self);
    // The bus delivers signals addressed to us whoever sends them: only the portal's own
    // connection may change the preference.
    if (sender == nullptr || follower->portal_owner_.empty() || follower->portal_owner_ != sender) return;
    auto scheme = color_scheme_from_setting_changed(parameters);
    if (!scheme.ok()) {
        std::fprintf(stderr, "quillframe: color scheme: ignoring a change: %s\n", scheme.error().c_str());
        return;
    }
    if (scheme.value().has_value()) follower->sink_(*scheme.value());
}

void DesktopColorScheme::on_portal_appeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer self) {
    static_cast<DesktopColorScheme*>(self)->portal_owner_ = owner != nullptr ? owner : "";
}

void DesktopColorScheme::on_portal_vanished(GDBusConnection*, const gchar*, gpointer self) {
    static_cast<DesktopColorScheme*>(self)->portal_owner_.clear();
}

/// Without an answer from the portal GNOME's own setting decides, when it is installed; `reason`
/// (empty when having no portal is simply normal) is reported either way.
void DesktopColorScheme::follow_gnome_setting(const std::string& reason) {
    if (!reason.empty()) std::fprintf(stderr, "quillframe: color scheme: %s\n", reason.c_str());
    if (gnome_setting_) return;
    auto watcher = GnomeColorSchemeSetting::watch(g_settings_schema_source_get_default(), nullptr, sink_);
    if (watcher.ok()) gnome_setting_ = std::move(watcher).value();
}

void follow_desktop_color_scheme(SharedState& state) {
    auto gtk = std::make_shared<GtkDarkThemeSwitch>();
    auto follower = std::make_shared<DesktopColorScheme>([gtk](ColorScheme scheme) { gtk->apply(scheme); });
    follower->start();
    state.manage(std::move(follower));
}

}  // namespace quillframe
