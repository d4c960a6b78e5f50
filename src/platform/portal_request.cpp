/*
 * Turns the portal's asynchronous D-Bus exchange into one blocking call. The connection, the
 * method call and the Response signal arrive as callbacks on a main context that the calling
 * thread iterates, and the first callback to end the exchange fixes its outcome. A time limit runs
 * on that same context. Cleanup then cancels outstanding operations and iterates until their
 * callbacks have run, because those callbacks hold a raw pointer to an object on the caller's
 * stack. Error texts are reduced to a denied or a failed code, while a successful answer is a URI
 * from which the image is loaded.
 */
#include "platform/portal_request.h"

#include "capture/capture_errors.h"
#include "platform/portal_file.h"
#include "platform/portal_names.h"
#include "util/glib_error.h"
#include "util/gobject_ptr.h"
#include "util/text.h"
#include "util/thread_main_context.h"

#include <gio/gio.h>

#include <cstdio>
#include <optional>

namespace quillframe {

namespace {

constexpr const char* kScreenshotInterface = "org.freedesktop.portal.Screenshot";

/// One Screenshot request from connection to Response, driven on the calling thread's own
/// context so the GTK main loop is never involved or blocked.
class ScreenshotExchange {
public:
    ScreenshotExchange(bool interactive, std::chrono::milliseconds limit)
        : interactive_(interactive), limit_(limit), cancellable_(g_cancellable_new()) {}
    ScreenshotExchange(const ScreenshotExchange&) = delete;
    ScreenshotExchange& operator=(const ScreenshotExchange&) = delete;

    // Good for one call per object: it ends by cancelling the cancellable and moving the outcome
    // out. connect() may settle at once, and then the loop body does not run.
    Result<PortalAnswer> run() {
        // The limit is narrowed to guint milliseconds, so it must be non-negative and fit that
        // type; the default 120000 does.
        GSource* timer = g_timeout_source_new(static_cast<guint>(limit_.count()));
        g_source_set_callback(timer, &ScreenshotExchange::on_time_limit, this, nullptr);
        g_source_attach(timer, context_.get());
        connect();
        while (!outcome_.has_value()) g_main_context_iteration(context_.get(), TRUE);
        // The timer goes before finish() iterates the context again. Otherwise a late expiry could
        // log a timeout and send Close for an exchange that already has its outcome.
        g_source_destroy(timer);
        g_source_unref(timer);
        finish();
        return std::move(*outcome_);
    }

private:
    // Keeps the first outcome, so a Response dispatched after the time limit cannot replace the
    // failure already stored.
    void settle(Result<PortalAnswer> outcome) {
        if (!outcome_.has_value()) outcome_ = std::move(outcome);
    }
    // The mapping may write to standard error even when settle() then discards the result. That is
    // why on_connected and on_called check outcome_ before coming here with an error caused by
    // cancellation.
    void settle_error(const std::string& text) { settle(fail(map_portal_error(text))); }

    void connect() {
        GError* error = nullptr;
        GCharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, cancellable_.get(), &error));
        if (!address) {
            settle_error(take_error_message(error, "unknown D-Bus error"));
            return;
        }
        // pending_ counts started operations whose callback will use `this`. Each increment needs
        // one decrement in the matching callback, ahead of any early return; a missing one leaves
        // finish() waiting forever.
        ++pending_;
        // Unlike the shared connection from g_bus_get, this one can be closed in finish() without
        // affecting other users. The message-bus flag makes GDBus register with the bus, which
        // yields the unique name that send_request() needs.
        g_dbus_connection_new_for_address(
            address.get(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, cancellable_.get(), &ScreenshotExchange::on_connected, this);
    }

    static void on_connected(GObject*, GAsyncResult* result, gpointer data) {
        auto* self = static_cast<ScreenshotExchange*>(data);
        --self->pending_;
        GError* error = nullptr;
        self->connection_.reset(g_dbus_connection_new_for_address_finish(result, &error));
        if (!self->connection_) {
            if (!self->outcome_.has_value())
                self->settle_error(take_error_message(error, "unknown D-Bus error"));
            else
                g_clear_error(&error);
            return;
        }
        // The limit may have passed while connecting. The connection is kept for finish() to
        // close, but no request goes out.
        if (self->outcome_.has_value()) return;
        self->closed_handler_ =
            g_signal_connect(self->connection_.get(), "closed", G_CALLBACK(&ScreenshotExchange::on_closed), self);
        self->send_request();
    }

    /// The request object's path follows from our unique name and the token we choose; the
    /// Response subscription goes in before the call so no answer can slip past.
    void send_request() {
        const std::string token = portal_handle_token();
        subscribe(portal_request_path(g_dbus_connection_get_unique_name(connection_.get()), token));

        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
        g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
        g_variant_builder_add(&options, "{sv}", "interactive", g_variant_new_boolean(interactive_ ? TRUE : FALSE));
        ++pending_;
        // g_variant_new consumes the options builder, so it needs no clearing. G_MAXINT switches
        // off GDBus's own call timeout, leaving the timer from run() in charge.
        g_dbus_connection_call(connection_.get(), kPortalBusName, kPortalPath, kScreenshotInterface, "Screenshot",
                               g_variant_new("(sa{sv})", "", &options), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE,
                               G_MAXINT, cancellable_.get(), &ScreenshotExchange::on_called, this);
    }

    void subscribe(const std::string& handle) {
        // Dropping the earlier subscription keeps at most one live, so finish() has a single id to
        // release.
        if (subscription_ != 0) g_dbus_connection_signal_unsubscribe(connection_.get(), subscription_);
        handle_ = handle;
        // Matching on the portal's well-known name lets the bus drop look-alike signals sent by
        // any other client.
        subscription_ = g_dbus_connection_signal_subscribe(
            connection_.get(), kPortalBusName, kPortalRequestInterface, "Response", handle_.c_str(), nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, &ScreenshotExchange::on_response, this, nullptr);
    }

    static void on_called(GObject* source, GAsyncResult* result, gpointer data) {
        auto* self = static_cast<ScreenshotExchange*>(data);
        --self->pending_;
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (reply == nullptr) {
            if (!self->outcome_.has_value())
                self->settle_error(take_error_message(error, "unknown D-Bus error"));
            else
                g_clear_error(&error);
            return;
        }
        const gchar* handle = nullptr;
        // `&o` borrows the path from the reply, so the reply may be released only after
        // subscribe() has copied it into handle_.
        g_variant_get(reply, "(&o)", &handle);
        // Portals before version 0.9 chose the path themselves; follow the one they name.
        if (!self->outcome_.has_value() && handle != nullptr && self->handle_ != handle) self->subscribe(handle);
        g_variant_unref(reply);
    }

    static void on_response(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                            GVariant* parameters, gpointer data) {
        auto* self = static_cast<ScreenshotExchange*>(data);
        // A signal of another shape is ignored and the wait goes on.
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
        guint32 response = 0;
        GVariant* results = nullptr;
        g_variant_get(parameters, "(u@a{sv})", &response, &results);
        const gchar* uri = nullptr;
        const bool has_uri = g_variant_lookup(results, "uri", "&s", &uri) != FALSE;
        if (response == 0 && has_uri) {
            // `uri` points into `results`; PortalAnswer copies it into its own string before the
            // unref below.
            self->settle(PortalAnswer{uri});
        } else if (response == 0) {
            self->settle_error("the portal answered without a screenshot uri");
        } else if (response == kPortalResponseCancelled) {
            // The wording matters: "cancelled" contains a marker of map_portal_error and gives the
            // denied code, while "ended with response 2" contains none and gives the failed code.
            self->settle_error("the screenshot request was cancelled");
        } else {
            self->settle_error("the screenshot request ended with response " + std::to_string(response));
        }
        g_variant_unref(results);
    }

    static void on_closed(GDBusConnection*, gboolean, GError*, gpointer data) {
        static_cast<ScreenshotExchange*>(data)->settle_error("the session bus connection closed");
    }

    static gboolean on_time_limit(gpointer data) {
        auto* self = static_cast<ScreenshotExchange*>(data);
        std::fprintf(stderr, "quillframe: portal screenshot: no answer within %lld ms\n",
                     static_cast<long long>(self->limit_.count()));
        self->settle(fail(kWaylandScreenshotFailed));
        self->close_request();
        return G_SOURCE_REMOVE;
    }

    /// Tells the portal to drop a request nobody waits for any more (it may still show a dialog).
    void close_request() {
        // handle_ stays empty until send_request() subscribes, so when the limit passes during
        // connecting there is nothing to close.
        if (!connection_ || handle_.empty()) return;
        // Sent without callback or cancellable: it is not counted in pending_, and the
        // cancellation in finish() does not touch it. The flush there pushes it out before the
        // connection closes.
        g_dbus_connection_call(connection_.get(), kPortalBusName, handle_.c_str(), kPortalRequestInterface, "Close",
                               nullptr, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
    }

    /// Cancels what is still under way and lets every callback run before `this` goes away.
    void finish() {
        // Cancelled operations still complete through their ordinary callbacks, with an error, and
        // those bring pending_ down to 0.
        g_cancellable_cancel(cancellable_.get());
        while (pending_ > 0) g_main_context_iteration(context_.get(), TRUE);
        if (subscription_ != 0) g_dbus_connection_signal_unsubscribe(connection_.get(), subscription_);
        subscription_ = 0;
        // Disconnected ahead of the close below, which would otherwise trigger on_closed() and log
        // an error after the outcome is known.
        if (closed_handler_ != 0) g_signal_handler_disconnect(connection_.get(), closed_handler_);
        closed_handler_ = 0;
        if (connection_) {
            g_dbus_connection_flush_sync(connection_.get(), nullptr, nullptr);
            g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
        }
        // Runs whatever is still queued on the context, without blocking, while the object it may
        // refer to still exists.
        while (g_main_context_iteration(context_.get(), FALSE)) {
        }
    }

    bool interactive_;
    std::chrono::milliseconds limit_;
    // Declared ahead of the cancellable and the connection, so it is built before them and
    // destroyed after them.
    ThreadMainContext context_;
    GObjectPtr<GCancellable> cancellable_;
    GObjectPtr<GDBusConnection> connection_;
    guint subscription_ = 0;
    gulong closed_handler_ = 0;
    int pending_ = 0;
    std::string handle_;
    std::optional<Result<PortalAnswer>> outcome_;
};

}  // namespace

std::string map_portal_error(const std::string& error_text) {
    const std::string text = ascii_lower(error_text);
    // Substrings are enough: "cancel" covers both "canceled" and "cancelled", and "Permission
    // denied" matches once lowercased.
    for (const char* marker : {"cancel", "denied", "rejected", "permission"}) {
        if (text.find(marker) != std::string::npos) return kWaylandScreenshotDenied;
    }
    std::fprintf(stderr, "quillframe: portal screenshot error: %s\n", error_text.c_str());
    return kWaylandScreenshotFailed;
}

Result<PortalAnswer> request_portal_screenshot(bool interactive, std::chrono::milliseconds limit) {
    ScreenshotExchange exchange(interactive, limit);
    return exchange.run();
}

Result<RgbaImage> portal_screenshot(bool interactive, std::chrono::milliseconds limit) {
    auto answer = request_portal_screenshot(interactive, limit);
    if (!answer.ok()) return fail(answer.error());
    return load_rgba_from_file_uri(answer.value().uri);
}

}  // namespace quillframe
