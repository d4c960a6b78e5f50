/*
 * Binds one capture shortcut through the desktop portal over D-Bus and runs a listener thread that
 * reports its activations. A start launches the thread, which connects, creates a session, binds
 * the shortcut and hands the outcome back through a promise. The thread then iterates its own main
 * context until its stop flag is set or the connection closes. Starts and stops share the task
 * slot, the stop counter and PORTAL_ACTIVE under one mutex, and a second mutex lets starts through
 * one at a time.
 */
#include "desktop/portal_global_shortcuts.h"

#include "app_flags.h"
#include "platform/portal_names.h"
#include "util/glib_error.h"
#include "util/thread_main_context.h"

#include <gio/gio.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace quillframe {

namespace {

constexpr const char* kShortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* kSessionInterface = "org.freedesktop.portal.Session";
// Limits the version read that probes the portal; the caller's bind limit does not cover it.
constexpr gint kVersionReadTimeoutMs = 5000;

/// The end of the listener thread, which start and stop wait for.
struct ListenerState {
    std::mutex mutex;
    std::condition_variable finished_changed;
    bool finished = false;
    // Atomic because the listener loop reads it without taking `mutex`.
    std::atomic<bool> stop{false};

    // The thread's last act. The flag changes under the mutex, so a waiter that has just checked
    // it cannot miss the notification.
    void finish() {
        std::lock_guard guard(mutex);
        finished = true;
        finished_changed.notify_all();
    }
    // Returns false when the limit passes first. The predicate covers a finish that came before
    // the wait as well as spurious wakeups.
    bool wait_finished(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex);
        return finished_changed.wait_for(lock, limit, [this] { return finished; });
    }
};

// The state is shared with the thread, because a detached thread can outlive its task.
struct ListenerTask {
    std::thread thread;
    std::shared_ptr<ListenerState> state;
};

std::mutex PORTAL_TASK_MUTEX;
// Filled by a start that no stop has overtaken; a stop swaps it out, so the wait for the thread
// happens outside the mutex.
std::optional<ListenerTask> PORTAL_TASK;
/// Counts stops (under PORTAL_TASK_MUTEX): a start that was overtaken by a stop gives up its session.
std::uint64_t PORTAL_STOPS = 0;
/// Starts one at a time, so a start never races another start's session. Stops do not wait for it.
std::mutex PORTAL_START_MUTEX;

/// How one portal request ended.
struct RequestOutcome {
    enum class Kind { Answered, CallFailed, TimedOut } kind = Kind::TimedOut;
    // Set when the method call itself failed or timed out. It stays empty when the call returned
    // but no Response followed, and create_session picks its message by that.
    std::string error;
    guint32 response = 0;
    GVariant* results = nullptr;  // owned when answered

    RequestOutcome() = default;
    // A copy would release `results` twice.
    RequestOutcome(const RequestOutcome&) = delete;
    RequestOutcome& operator=(const RequestOutcome&) = delete;
    ~RequestOutcome() {
        if (results != nullptr) g_variant_unref(results);
    }
};

// Lives on portal_request's stack, so the subscription pointing at it is removed before that
// function returns.
struct ResponseWait {
    RequestOutcome* outcome;
    bool answered = false;
};

void on_response(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                 gpointer data) {
    auto* wait = static_cast<ResponseWait*>(data);
    // A second Response would overwrite `results` and leak the first; a body of another type
    // cannot be unpacked below.
    if (wait->answered || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
    wait->answered = true;
    wait->outcome->kind = RequestOutcome::Kind::Answered;
    // "@a{sv}" yields a reference of its own, which ~RequestOutcome releases.
    g_variant_get(parameters, "(u@a{sv})", &wait->outcome->response, &wait->outcome->results);
}

// Runs when the time is up: it sets the flag that the waiting loop checks, and firing makes the
// blocked iteration return.
gboolean wake(gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
}

/// Calls a portal method that answers through a Request object, and waits on this thread's
/// context for the Response; the call and the answer together get `limit`.
void portal_request(GDBusConnection* connection, GMainContext* context, const char* method, GVariant* parameters,
                    const std::string& token, std::chrono::milliseconds limit, RequestOutcome& outcome) {
    ResponseWait wait{&outcome};
    // The path is worked out in advance from this connection's name and the token, so `token` must
    // be the one the caller put into "handle_token".
    std::string handle = portal_request_path(g_dbus_connection_get_unique_name(connection), token);
    // Subscribed before the call, so no answer can slip past; only the portal's name may send it.
    guint subscription = g_dbus_connection_signal_subscribe(connection, kPortalBusName, kPortalRequestInterface,
                                                            "Response", handle.c_str(), nullptr,
                                                            G_DBUS_SIGNAL_FLAGS_NONE, on_response, &wait, nullptr);
    // Fixed before the call, so the call's own time is taken off the wait: with a limit of 30000
    // ms and a call that takes 2000 ms, about 28000 ms remain for the Response.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(connection, kPortalBusName, kPortalPath, kShortcutsInterface, method,
                                                  parameters, G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                  static_cast<gint>(limit.count()), nullptr, &error);
    if (reply == nullptr) {
        // The call alone can use up the limit, and that counts as a timeout, not as a failed call.
        const bool timed_out = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
        outcome.kind = timed_out ? RequestOutcome::Kind::TimedOut : RequestOutcome::Kind::CallFailed;
        outcome.error = take_error_message(error, "unknown D-Bus error");
        g_dbus_connection_signal_unsubscribe(connection, subscription);
        return;
    }
    const gchar* named = nullptr;
    // "&o" only borrows the string from `reply`, so `handle` must copy it before the reply is
    // released.
    g_variant_get(reply, "(&o)", &named);
    // Portals before version 0.9 chose the path themselves; follow the one they name.
    if (named != nullptr && handle != named && !wait.answered) {
        g_dbus_connection_signal_unsubscribe(connection, subscription);
        handle = named;
        subscription = g_dbus_connection_signal_subscribe(connection, kPortalBusName, kPortalRequestInterface,
                                                          "Response", handle.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                          on_response, &wait, nullptr);
    }
    g_variant_unref(reply);
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // When the call has used up the time, the loop below does not run and the request ends as
    // timed out.
    bool expired = left.count() <= 0;
    // Without the clamp a remainder of -5 would become 4294967291 as a guint, a wait of weeks.
    GSource* timer = g_timeout_source_new(static_cast<guint>(std::max<std::int64_t>(left.count(), 0)));
    g_source_set_callback(timer, wake, &expired, nullptr);
    // It must sit on the context iterated below, since a blocking iteration would otherwise have
    // nothing to wake it at the deadline.
    g_source_attach(timer, context);
    while (!wait.answered && !expired) g_main_context_iteration(context, TRUE);
    // The timer and the subscription point at locals of this function, so both go before it
    // returns.
    g_source_destroy(timer);
    g_source_unref(timer);
    g_dbus_connection_signal_unsubscribe(connection, subscription);
    if (!wait.answered) {
        outcome.kind = RequestOutcome::Kind::TimedOut;
        // The desktop may still show its dialog: tell it nobody waits for the answer any more.
        g_dbus_connection_call(connection, kPortalBusName, handle.c_str(), kPortalRequestInterface, "Close", nullptr,
                               nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
    }
}

// Callers pass only nonzero codes; they treat zero as success.
std::string response_reason(guint32 response) {
    if (response == kPortalResponseCancelled) return "the request was cancelled";
    return "the request ended with response " + std::to_string(response);
}

// Opens a connection of its own instead of the process-wide shared one. On success the caller owns
// the reference; after a failure nothing stays open.
Result<GDBusConnection*> open_portal_connection() {
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (address == nullptr)
        return fail("GlobalShortcuts portal unavailable: " + take_error_message(error, "unknown D-Bus error"));
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
    if (connection == nullptr)
        return fail("GlobalShortcuts portal unavailable: " + take_error_message(error, "unknown D-Bus error"));
    // Losing the bus must not end the process; run_session watches "closed" instead.
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    // A probe whose value is thrown away: an error means that no portal is running or that it
    // lacks this interface. The flag keeps the read from launching a portal.
    GVariant* version =
        g_dbus_connection_call_sync(connection, kPortalBusName, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
                                    g_variant_new("(ss)", kShortcutsInterface, "version"), G_VARIANT_TYPE("(v)"),
                                    G_DBUS_CALL_FLAGS_NO_AUTO_START, kVersionReadTimeoutMs, nullptr, &error);
    if (version == nullptr) {
        g_object_unref(connection);
        return fail("GlobalShortcuts portal unavailable: " + take_error_message(error, "unknown D-Bus error"));
    }
    g_variant_unref(version);
    return connection;
}

Result<std::string> create_session(GDBusConnection* connection, GMainContext* context,
                                   std::chrono::milliseconds limit) {
    // Used twice: in the options for the portal and in portal_request to work out the path, and
    // the two must agree.
    const std::string token = portal_handle_token();
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "session_handle_token",
                          g_variant_new_string(portal_handle_token().c_str()));
    RequestOutcome outcome;
    // g_variant_new ends the builder and the call takes the floating variant, so nothing is left
    // to free here.
    portal_request(connection, context, "CreateSession", g_variant_new("(a{sv})", &options), token, limit, outcome);
    const std::string prefix = "GlobalShortcuts CreateSession failed: ";
    if (outcome.kind == RequestOutcome::Kind::TimedOut) {
        return fail(prefix + (outcome.error.empty() ? "no answer within the time limit" : outcome.error));
    }
    if (outcome.kind == RequestOutcome::Kind::CallFailed) return fail(prefix + outcome.error);
    if (outcome.response != 0) return fail(prefix + response_reason(outcome.response));
    const gchar* session = nullptr;
    // The lookup fails on a type mismatch, so a handle sent as a string and one sent as an object
    // path each need their own try.
    if (!g_variant_lookup(outcome.results, "session_handle", "&s", &session) &&
        !g_variant_lookup(outcome.results, "session_handle", "&o", &session)) {
        return fail(prefix + "the answer names no session");
    }
    // Copied, because `session` points into `outcome.results`, which is released on return.
    return std::string(session);
}

Status bind_capture_shortcut(GDBusConnection* connection, GMainContext* context, const std::string& session,
                             std::chrono::milliseconds limit) {
    // The handle may have arrived as a plain string. Building the "o" argument below requires a
    // valid path, so a bad one is turned into an error first.
    if (!g_variant_is_object_path(session.c_str()))
        return fail("GlobalShortcuts BindShortcuts failed: bad session handle");
    const std::string token = portal_handle_token();
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&properties, "{sv}", "description", g_variant_new_string("Take screenshot"));
    // Only a suggestion: the desktop or the user may assign another key.
    g_variant_builder_add(&properties, "{sv}", "preferred_trigger", g_variant_new_string("Print"));
    GVariantBuilder shortcuts;
    g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
    // Adding `properties` ends that builder and moves its content into the entry, as g_variant_new
    // does below with `shortcuts` and `options`.
    g_variant_builder_add(&shortcuts, "(sa{sv})", kPortalShortcutId, &properties);
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    RequestOutcome outcome;
    portal_request(connection, context, "BindShortcuts",
                   g_variant_new("(oa(sa{sv})sa{sv})", session.c_str(), &shortcuts, "", &options), token, limit,
                   outcome);
    if (outcome.kind == RequestOutcome::Kind::TimedOut) return fail("GlobalShortcuts BindShortcuts timed out");
    if (outcome.kind == RequestOutcome::Kind::CallFailed)
        return fail("GlobalShortcuts BindShortcuts failed: " + outcome.error);
    if (outcome.response != 0) return fail("GlobalShortcuts bind rejected: " + response_reason(outcome.response));
    return Unit{};
}

void close_session(GDBusConnection* connection, const std::string& session) {
    // Not waited for: a portal that hangs must not hold up the stop.
    g_dbus_connection_call(connection, kPortalBusName, session.c_str(), kSessionInterface, "Close", nullptr, nullptr,
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
    // The message is only queued until now; callers drop the connection next, so it has to be
    // written out first.
    g_dbus_connection_flush_sync(connection, nullptr, nullptr);
}

// Shared by the signal callbacks and the loop of run_session, all on the listener thread, so it
// needs no lock. It lives on that function's stack, and the handlers are disconnected before it
// goes.
struct Listening {
    PortalActivation on_activated;
    std::string session;
    bool closed = false;
};

void on_activated_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                         gpointer data) {
    // The children are read by fixed type below, which is valid only for this signature.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(osta{sv})"))) return;
    auto* listening = static_cast<Listening*>(data);
    const gchar* session = nullptr;
    const gchar* id = nullptr;
    g_variant_get_child(parameters, 0, "&o", &session);
    g_variant_get_child(parameters, 1, "&s", &id);
    // Activations of another session (an earlier run's, say) are not ours.
    if (listening->session != session) return;
    if (std::string_view(id) == kPortalShortcutId) listening->on_activated();
}

void on_connection_closed(GDBusConnection*, gboolean, GError*, gpointer data) {
    static_cast<Listening*>(data)->closed = true;
}

// Does no work. Its firing makes the blocking iteration return, so the loop sees a stop flag set
// by another thread after about one interval, 250 ms.
gboolean recheck(gpointer) {
    return G_SOURCE_CONTINUE;
}

/// The listener thread's whole life: connect, create and bind, report the outcome through
/// `bound`, then listen until stopped and close the session.
void run_session(const std::shared_ptr<ListenerState>& state, PortalActivation on_activated,
                 PortalShortcutLimits limits, std::promise<Status>& bound) {
    // Comes before the connection, because GDBus delivers signals to the context that was the
    // thread's default when the connection or subscription was made.
    ThreadMainContext context;
    auto opened = open_portal_connection();
    if (!opened.ok()) {
        bound.set_value(fail(opened.error()));
        return;
    }
    GDBusConnection* connection = opened.value();
    auto session = create_session(connection, context.get(), limits.bind);
    Status outcome = session.ok() ? bind_capture_shortcut(connection, context.get(), session.value(), limits.bind)
                                  : Status(fail(session.error()));
    if (!outcome.ok()) {
        // The session exists although the binding failed, so the portal is told to drop it.
        if (session.ok()) close_session(connection, session.value());
        g_object_unref(connection);
        // Reported last, so a failed start returns only after this thread has dropped its
        // connection reference.
        bound.set_value(std::move(outcome));
        return;
    }
    Listening listening{std::move(on_activated), session.value()};
    const gulong closed_handler = g_signal_connect(connection, "closed", G_CALLBACK(on_connection_closed), &listening);
    // Subscribed before success is reported, so an activation right after the start returns is not
    // missed.
    const guint subscription =
        g_dbus_connection_signal_subscribe(connection, kPortalBusName, kShortcutsInterface, "Activated", kPortalPath,
                                           nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_activated_signal, &listening, nullptr);
    GSource* timer = g_timeout_source_new(static_cast<guint>(PORTAL_RECHECK_INTERVAL.count()));
    g_source_set_callback(timer, recheck, nullptr, nullptr);
    g_source_attach(timer, context.get());
    bound.set_value(Unit{});  // `bound` is gone after this
    // Every stop both clears PORTAL_ACTIVE and sets this session's own flag; the flag also ends a
    // session that a later start has already replaced.
    while (!state->stop.load() && !listening.closed) g_main_context_iteration(context.get(), TRUE);
    g_source_destroy(timer);
    g_source_unref(timer);
    g_dbus_connection_signal_unsubscribe(connection, subscription);
    g_signal_handler_disconnect(connection, closed_handler);
    // Over a closed connection the portal can no longer be told anything.
    if (!listening.closed) close_session(connection, session.value());
    g_object_unref(connection);
}

// Call it without PORTAL_TASK_MUTEX held, as it can block for the whole of `wait`. Once
// wait_finished returns true the thread has nothing left to do but return, so the join is short.
void end_task(ListenerTask task, std::chrono::milliseconds wait) {
    task.state->stop.store(true);
    if (task.state->wait_finished(wait)) {
        task.thread.join();
    } else {
        // It ends on its own once the portal lets it; it owns everything it still uses.
        task.thread.detach();
    }
}

}  // namespace

Status start_portal_shortcut_session(PortalActivation on_activated, const PortalShortcutLimits& limits) {
    std::lock_guard starting(PORTAL_START_MUTEX);
    // This raises PORTAL_STOPS too, so the count is read only afterwards. If it goes from 4 to 5
    // here, `stops_before` is 5, and a stop during the binding makes it 6 and is noticed below.
    stop_portal_shortcut_session(limits.stop_wait);
    std::uint64_t stops_before = 0;
    {
        std::lock_guard guard(PORTAL_TASK_MUTEX);
        stops_before = PORTAL_STOPS;
    }
    auto state = std::make_shared<ListenerState>();
    // Shared with the thread, so the promise outlives set_value there even if this function has
    // already returned.
    auto bound = std::make_shared<std::promise<Status>>();
    std::future<Status> outcome = bound->get_future();
    std::thread thread([state, bound, on_activated = std::move(on_activated), limits]() mutable {
        run_session(state, std::move(on_activated), limits, *bound);
        // Comes after each way out of run_session, which lets end_task tell a finished thread from
        // a stuck one.
        state->finish();
    });
    // Cannot wait forever on a missing value: run_session sets the promise once on each of its
    // paths.
    Status result = outcome.get();
    if (!result.ok()) {
        thread.join();
        return result;
    }
    ListenerTask task{std::move(thread), state};
    {
        std::lock_guard guard(PORTAL_TASK_MUTEX);
        // Checked and published under one lock: a stop either came earlier and shows in the count,
        // or comes later and finds the task to end.
        if (PORTAL_STOPS == stops_before) {
            PORTAL_ACTIVE.store(true);
            PORTAL_TASK = std::move(task);
            return Unit{};
        }
    }
    // Outside the lock, so other stops are not held up while this one waits.
    end_task(std::move(task), limits.stop_wait);
    return fail("GlobalShortcuts BindShortcuts failed: stopped while binding");
}

void stop_portal_shortcut_session(std::chrono::milliseconds wait) {
    std::optional<ListenerTask> task;
    {
        std::lock_guard guard(PORTAL_TASK_MUTEX);
        // Counted even when there is no task, since a start may be binding at this moment.
        ++PORTAL_STOPS;
        PORTAL_ACTIVE.store(false);
        // Taking the task out means that of two stops at once only one ends it.
        task.swap(PORTAL_TASK);
    }
    if (task.has_value()) end_task(std::move(*task), wait);
}

}  // namespace quillframe
