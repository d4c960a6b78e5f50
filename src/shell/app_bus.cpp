/*
 * Lets another process ask the running app, over the user's session bus, to show its window or
 * capture, and holds the client side that asks. An incoming call waits while the bus is asked for
 * the caller's user id; only a match with this process's own id leads to serve(), which runs the
 * action and replies. The service pointer travels between those steps as data attached to the
 * invocation. The client works on a private connection: it waits for the name to have an owner,
 * makes one blocking call and closes the connection.
 */
#include "shell/app_bus.h"

#include "util/glib_error.h"
#include "util/gobject_ptr.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace quillframe {

namespace {

// GDBus checks incoming calls against this description, so a method missing here, or arguments of
// another type, never reach on_method_call. The names and types must stay in step with serve() and
// ask_running_instance().
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.quillframe.Quillframe">
    <method name="ShowMainWindow"/>
    <method name="Capture"/>
    <method name="CaptureDelayed">
      <arg name="seconds" type="u" direction="in"/>
    </method>
  </interface>
</node>)";

// Bounds only the wait for the reply; the wait for the name's owner before it has its own limit.
constexpr gint kCallTimeoutMs = 10000;

// Parsed on the first call and kept for the life of the process, so the returned pointer stays
// valid for as long as the object is registered. The description holds a single interface, hence
// index 0.
GDBusInterfaceInfo* interface_info() {
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    return node->interfaces[0];
}

/// The caller's user, asked of the bus itself; the call is served only for this process's user.
void on_caller_user(GObject* source, GAsyncResult* result, gpointer data) {
    // The return functions consume the reference to the invocation. Each path must therefore
    // answer exactly once and leave the invocation alone afterwards.
    auto* invocation = static_cast<GDBusMethodInvocation*>(data);
    auto* service = static_cast<AppBusService*>(g_object_get_data(G_OBJECT(invocation), "quillframe-service"));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    // A failed lookup refuses the call: without a user id there is nothing to compare.
    if (reply == nullptr) {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED,
                                              "The caller's user could not be checked: %s",
                                              take_error_message(error).c_str());
        return;
    }
    guint32 uid = 0;
    g_variant_get(reply, "(u)", &uid);
    g_variant_unref(reply);
    // With the app running as user 1000, a reply of 1000 goes on to serve() and any other is
    // refused, root's 0 included.
    if (uid != ::getuid()) {
        g_dbus_method_invocation_return_error_literal(invocation, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED,
                                                      "Only the user running Quillframe may control it");
        return;
    }
    service->serve(invocation);
}

// Returns before the call is answered: the user lookup is asynchronous, so the main loop keeps
// running until on_caller_user gives the answer.
void on_method_call(GDBusConnection* connection, const gchar* sender, const gchar*, const gchar*, const gchar*,
                    GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
    // A message that did not pass through a message bus has no sender name, so there would be
    // nobody to look up.
    if (sender == nullptr) {
        g_dbus_method_invocation_return_error_literal(invocation, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED,
                                                      "Calls must come through the session bus");
        return;
    }
    g_object_set_data(G_OBJECT(invocation), "quillframe-service", data);
    // Asking for the reply type (u) turns a reply of any other shape into an error, so
    // on_caller_user can unpack the number without checking it. The timeout of -1 is GDBus's
    // default.
    g_dbus_connection_call(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetConnectionUnixUser", g_variant_new("(s)", sender), G_VARIANT_TYPE("(u)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_caller_user, invocation);
}

// The empty slots are the property getter and setter; the interface declares no properties.
constexpr GDBusInterfaceVTable kVTable = {on_method_call, nullptr, nullptr, {}};

/// Blocks until `name` has an owner on `connection`, at most `timeout`.
bool wait_for_owner(GDBusConnection* connection, const char* name, std::chrono::milliseconds timeout) {
    // The watch reports to the context that is the thread's default when it is created. A private
    // one lets the loop below run these callbacks without dispatching the application's other
    // events.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    bool appeared = false;
    bool timed_out = false;
    // The watch also reports a name that is already owned, so an instance that has been running
    // for long ends the wait as surely as one that is just starting.
    const guint watch = g_bus_watch_name_on_connection(
        connection, name, G_BUS_NAME_WATCHER_FLAGS_NONE,
        +[](GDBusConnection*, const gchar*, const gchar*, gpointer flag) { *static_cast<bool*>(flag) = true; }, nullptr,
        &appeared, nullptr);
    GSource* timer = g_timeout_source_new(static_cast<guint>(timeout.count()));
    g_source_set_callback(
        timer,
        +[](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &timed_out, nullptr);
    // Attached by hand because g_timeout_add would use the global default context, which the loop
    // does not run.
    g_source_attach(timer, context);
    while (!appeared && !timed_out) g_main_context_iteration(context, TRUE);
    // If the name appeared first, the timer is still pending and points at a local variable, so it
    // has to go before the function returns. If it has already fired, destroying it again does
    // nothing.
    g_source_destroy(timer);
    g_source_unref(timer);
    g_bus_unwatch_name(watch);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return appeared;
}

}  // namespace

// Undoes start() in reverse: the name goes first, so new callers stop finding the app before its
// object disappears. Zero ids and a null connection mark steps that never happened, so a start()
// that failed halfway is undone only as far as it got.
AppBusService::~AppBusService() {
    if (name_owner_ != 0) g_bus_unown_name(name_owner_);
    if (registration_ != 0) g_dbus_connection_unregister_object(connection_, registration_);
    if (connection_ != nullptr) g_object_unref(connection_);
}

Status AppBusService::start(GDBusConnection* connection) {
    connection_ = G_DBUS_CONNECTION(g_object_ref(connection));
    GError* error = nullptr;
    // The object is exported before the name is requested, so a client that sees the name appear
    // can call at once.
    registration_ =
        g_dbus_connection_register_object(connection_, kAppBusPath, interface_info(), &kVTable, this, nullptr, &error);
    if (registration_ == 0)
        return fail("Could not export " + std::string(kAppBusPath) + ": " + take_error_message(error));
    // Without queueing, a name that is already owned is reported as lost instead of being waited
    // for. That answer arrives later through the callback, so start() succeeds even when the name
    // is taken.
    name_owner_ = g_bus_own_name_on_connection(
        connection_, kAppBusName, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, nullptr,
        +[](GDBusConnection*, const gchar* name, gpointer) {
            std::fprintf(stderr,
                         "quillframe: the session-bus name %s is taken; command-line requests cannot reach "
                         "this instance\n",
                         name);
        },
        nullptr, nullptr);
    return Unit{};
}

// The reply is sent after the action returns, so the caller waits for it to finish. An action that
// was left unset is skipped and still answered as a success.
void AppBusService::serve(GDBusMethodInvocation* invocation) {
    const std::string method = g_dbus_method_invocation_get_method_name(invocation);
    if (method == "ShowMainWindow") {
        if (actions_.show_main_window) actions_.show_main_window();
    } else if (method == "Capture") {
        if (actions_.capture) actions_.capture();
    } else if (method == "CaptureDelayed") {
        guint32 seconds = 0;
        g_variant_get(g_dbus_method_invocation_get_parameters(invocation), "(u)", &seconds);
        // A delay equal to the limit passes; one second more is answered with InvalidArgs and no
        // action runs.
        if (seconds > kMaxCaptureDelaySeconds) {
            g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                                  "The delay must be at most %u seconds", kMaxCaptureDelaySeconds);
            return;
        }
        if (actions_.capture_delayed) actions_.capture_delayed(seconds);
    } else {
        // GDBus already rejects undeclared methods, so this catches one added to kIntrospection
        // without a branch here.
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "No method %s",
                                              method.c_str());
        return;
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

Status ask_running_instance(const LaunchRequest& request, std::chrono::milliseconds owner_wait) {
    // A connection of its own, closed when done: the shared one would end the process if the bus went away.
    GError* error = nullptr;
    GCharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (!address) return fail("no session bus: " + take_error_message(error));
    // Both flags are needed for a hand-made bus connection: one authenticates as the client side,
    // the other performs the Hello exchange that gives the connection its name on the bus.
    GObjectPtr<GDBusConnection> bus(g_dbus_connection_new_for_address_sync(
        address.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error));
    if (!bus) return fail("no session bus: " + take_error_message(error));
    if (!wait_for_owner(bus.get(), kAppBusName, owner_wait)) {
        return fail("the running instance does not answer on the session bus");
    }
    // Any action other than Capture falls back to showing the main window. Capture with a delay of
    // 5 becomes CaptureDelayed(5); with 0 it becomes Capture without arguments.
    const char* method = "ShowMainWindow";
    GVariant* parameters = nullptr;
    if (request.action == LaunchAction::Capture) {
        method = request.delay_seconds > 0 ? "CaptureDelayed" : "Capture";
        if (request.delay_seconds > 0) parameters = g_variant_new("(u)", request.delay_seconds);
    }
    // The call takes over the floating `parameters`. Auto-start is off so that the bus does not
    // launch a new instance should the owner vanish after the wait.
    GVariant* reply =
        g_dbus_connection_call_sync(bus.get(), kAppBusName, kAppBusPath, kAppBusInterface, method, parameters, nullptr,
                                    G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &error);
    // Closed before the reply is examined, so success and failure both pass here; `error` still
    // holds the call's own message.
    g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
    if (reply == nullptr) return fail(take_error_message(error));
    g_variant_unref(reply);
    return Unit{};
}

}  // namespace quillframe
