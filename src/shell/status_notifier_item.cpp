/*
 * Exports one object on a D-Bus connection that answers a tray host's property reads and clicks,
 * and announces its path whenever a watcher takes the watcher's bus name. The object is registered
 * before the name watch starts, so a watcher only hears of a path that is already exported. GDBus
 * calls the static callbacks with the raw item pointer as user data, and they forward to the
 * stored description and actions. The destructor undoes both registrations because both hold that
 * pointer. An export failure goes back to the caller, while a failed announcement is only logged.
 */
#include "shell/status_notifier_item.h"
#include "util/glib_error.h"

#include <cstdio>

namespace quillframe {

namespace {

// Must equal the interface name inside the XML below, since the lookup in item_interface_info goes
// by this string.
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
// Serves both as the bus name to watch and as the interface name of the registration call.
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";

/// The item's side of the protocol: what hosts call and read. The New… signals announce changes
/// of what hosts have read; this item never changes, so it declares them and never sends them.
constexpr const char* kItemIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// The XML is parsed on the first call and the node is kept for the rest of the process. The
// returned interface info belongs to that node, so callers must not release it.
GDBusInterfaceInfo* item_interface_info() {
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kItemIntrospection, nullptr);
    return g_dbus_node_info_lookup_interface(node, kItemInterface);
}

// An array without children cannot infer its type, so the element type is spelled out. The result
// is an `a(iiay)` with a floating reference, which whoever receives it takes over.
GVariant* no_pixmaps() {
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

// Ends the call started by register_with_watcher. It uses only the connection and the result,
// never the item, because a cancelled call can still complete after the item has been destroyed.
void on_registered(GObject* source, GAsyncResult* result, gpointer /*unused*/) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply != nullptr) {
        g_variant_unref(reply);
        return;
    }
    // Tested before the error is handed to take_error_message, so nothing here reads it
    // afterwards.
    const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    const std::string message = take_error_message(error);
    // Cancellation is the normal result of destroying an item while its call is under way, so it
    // is not reported.
    if (!cancelled) {
        std::fprintf(stderr, "quillframe: the tray icon could not register with the status notifier watcher: %s\n",
                     message.c_str());
    }
}

}  // namespace

// Puts nothing on the bus yet. Both ids stay 0 until export_item fills them in, and the destructor
// relies on that to know what there is to undo.
StatusNotifierItem::StatusNotifierItem(GDBusConnection* bus, std::string path, StatusNotifierDescription description,
                                       StatusNotifierActions actions)
    : bus_(GObjectPtr<GDBusConnection>::ref(bus)),
      path_(std::move(path)),
      description_(std::move(description)),
      actions_(std::move(actions)),
      pending_(g_cancellable_new()) {}

Result<std::unique_ptr<StatusNotifierItem>> StatusNotifierItem::export_item(GDBusConnection* bus, std::string path,
                                                                            StatusNotifierDescription description,
                                                                            StatusNotifierActions actions) {
    // The constructor is private, which std::make_unique could not reach. The heap address matters
    // too: GDBus keeps it as user data, and moving the unique_ptr to the caller does not change
    // it.
    std::unique_ptr<StatusNotifierItem> item(
        new StatusNotifierItem(bus, std::move(path), std::move(description), std::move(actions)));
    // The null slot is the property setter; the XML declares its properties as read-only, so none
    // is needed.
    static const GDBusInterfaceVTable vtable{
        &StatusNotifierItem::on_method_call, &StatusNotifierItem::on_get_property, nullptr, {}};
    GError* error = nullptr;
    item->registration_ = g_dbus_connection_register_object(bus, item->path_.c_str(), item_interface_info(), &vtable,
                                                            item.get(), nullptr, &error);
    // GLib reports failure as id 0. Returning here destroys the item with both ids still 0, so its
    // destructor has nothing to unregister.
    if (item->registration_ == 0) {
        return fail("Could not export the tray icon at " + item->path_ + ": " + take_error_message(error));
    }
    // The watch also reports an owner that is already there, so a running watcher and one started
    // later take the same path. No handler is given for a vanished name: the next owner triggers a
    // fresh registration.
    item->watcher_watch_ =
        g_bus_watch_name_on_connection(bus, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                       &StatusNotifierItem::on_watcher_appeared, nullptr, item.get(), nullptr);
    return item;
}

// The body runs before the members are destroyed, so `bus_` and `pending_` are still usable.
// Cancelling first ends any registration call still waiting for its reply.
StatusNotifierItem::~StatusNotifierItem() {
    g_cancellable_cancel(pending_.get());
    if (watcher_watch_ != 0) g_bus_unwatch_name(watcher_watch_);
    if (registration_ != 0) g_dbus_connection_unregister_object(bus_.get(), registration_);
}

// Every declared method is answered with an empty reply, which fits because none has an output
// argument. GDBus checks calls against the introspection data first, so a new method needs both an
// XML entry and a branch here.
void StatusNotifierItem::on_method_call(GDBusConnection* /*connection*/, const gchar* /*sender*/,
                                        const gchar* /*object_path*/, const gchar* /*interface_name*/,
                                        const gchar* method_name, GVariant* parameters,
                                        GDBusMethodInvocation* invocation, gpointer self) {
    const auto* item = static_cast<const StatusNotifierItem*>(self);
    const std::string method = method_name;
    // The host waits for nothing the action does: it gets its answer first.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (method == "Activate") {
        // Calling an empty std::function would throw, so an action left unset is skipped. The
        // coordinates that come with Activate are not used.
        if (item->actions_.activate) item->actions_.activate();
    } else if (method == "ContextMenu") {
        gint32 x = 0;
        gint32 y = 0;
        // The format must match the two `i` arguments in the XML; GDBus turns away calls with
        // another signature before they get here.
        g_variant_get(parameters, "(ii)", &x, &y);
        if (item->actions_.context_menu) item->actions_.context_menu(x, y);
    }
    // SecondaryActivate (a middle click on most hosts) and Scroll do nothing.
}

// GDBus expects either a value or a null with `error` set, so the two must go together. A property
// declared in the XML but not handled in property() ends up in the error branch.
GVariant* StatusNotifierItem::on_get_property(GDBusConnection* /*connection*/, const gchar* /*sender*/,
                                              const gchar* /*object_path*/, const gchar* /*interface_name*/,
                                              const gchar* property_name, GError** error, gpointer self) {
    GVariant* value = static_cast<const StatusNotifierItem*>(self)->property(property_name);
    if (value == nullptr) {
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No such property: %s", property_name);
    }
    return value;
}

// Each value must have the type the XML declares for that name. The values are new and floating,
// and GDBus takes them over.
GVariant* StatusNotifierItem::property(const std::string& name) const {
    const StatusNotifierDescription& about = description_;
    if (name == "Category") return g_variant_new_string("ApplicationStatus");
    if (name == "Id") return g_variant_new_string(about.id.c_str());
    if (name == "Title") return g_variant_new_string(about.title.c_str());
    if (name == "Status") return g_variant_new_string("Active");
    if (name == "WindowId") return g_variant_new_int32(0);
    if (name == "IconThemePath") return g_variant_new_string(about.icon_theme_path.c_str());
    if (name == "IconName") return g_variant_new_string(about.icon_name.c_str());
    if (name == "IconPixmap") return icon_pixmap_variant(about.icon_pixmaps);
    if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return no_pixmaps();
    if (name == "OverlayIconName" || name == "AttentionIconName" || name == "AttentionMovieName") {
        return g_variant_new_string("");
    }
    if (name == "ToolTip") {
        // The `@` inserts an already built GVariant and takes over its floating reference, so the
        // empty pixmap array needs no release. The whole has the declared type `(sa(iiay)ss)`.
        return g_variant_new("(s@a(iiay)ss)", about.icon_name.c_str(), no_pixmaps(), about.title.c_str(), "");
    }
    if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
    // GLib requires a syntactically valid object path here, so `menu_path` must be one.
    if (name == "Menu") return g_variant_new_object_path(about.menu_path.c_str());
    return nullptr;
}

void StatusNotifierItem::on_watcher_appeared(GDBusConnection* /*connection*/, const gchar* /*name*/, const gchar* owner,
                                             gpointer self) {
    static_cast<StatusNotifierItem*>(self)->register_with_watcher(owner);
}

// `watcher` is the owner's unique bus name, so the call reaches the very process that appeared and
// not a later owner of the well-known name. Calls share `pending_`, which lets the destructor
// cancel them together. The callback gets no user data, as the item may be gone by then.
void StatusNotifierItem::register_with_watcher(const gchar* watcher) {
    // With an object path the watcher takes the caller's own bus name as the item's service.
    g_dbus_connection_call(bus_.get(), watcher, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                           g_variant_new("(s)", path_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, pending_.get(),
                           &on_registered, nullptr);
}

}  // namespace quillframe
