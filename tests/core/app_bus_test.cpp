/*
 * Tests the app's D-Bus service and the launch request that talks to it, over a private bus daemon
 * started for each test. The fixture connects to that bus, starts the service with actions that
 * record their names in `calls_`, and waits until the bus name is owned. Calls come from a
 * separate gdbus process or from a second thread, because the service answers on the default main
 * context, which the test thread has to keep iterating meanwhile. Each test then compares the
 * caller's outcome with the recorded actions.
 */
#include "shell/app_bus.h"

#include "env_guard.h"
#include "scratch_dir.h"
#include "spawned_process.h"

#include <gtest/gtest.h>

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quillframe {
namespace {

using namespace std::chrono_literals;
using test::EnvGuard;
using test::ScratchDir;
using test::SpawnedProcess;

// The foreign user of the refusal test; it must differ from the test process's own id.
constexpr uid_t kNobody = 65534;

/// Iterates the default main context (where the service answers) until `done`, at most `limit`.
bool iterate_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    bool expired = false;
    // Besides setting the flag, the timer wakes the blocking iteration below, which could
    // otherwise wait forever when no other event comes.
    const guint timer = g_timeout_add(
        static_cast<guint>(limit.count()),
        +[](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &expired);
    while (!done() && !expired) g_main_context_iteration(nullptr, TRUE);
    // An expired timer has already removed itself. One still pending must go, because it points at
    // a local variable.
    if (!expired) g_source_remove(timer);
    // Asks once more, so a condition met just as the time ran out still counts; `done` must
    // therefore bear repeated calls.
    return done();
}

/// A private session bus that, unlike a desktop's, lets any local user connect, so a call from
/// another user can reach the service and be refused by the service itself.
class OpenSessionBus {
public:
    explicit OpenSessionBus(const ScratchDir& dir) {
        ::chmod(dir.path().c_str(), 0755);
        const auto config = dir / "bus.conf";
        test::write_text_file(config, "<busconfig><type>session</type><listen>unix:path=" + (dir / "bus").string() +
                                          "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                          "<allow user=\"*\"/><allow own=\"*\"/><allow send_destination=\"*\"/>"
                                          "<allow receive_sender=\"*\"/>"
                                          "</policy></busconfig>");
        // `--nofork` keeps the daemon as the process started here instead of letting it detach.
        daemon_ =
            SpawnedProcess::start({"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--print-address=1"});
        // The daemon prints its address once it listens, so this read also waits for startup, and
        // the socket exists by the time its mode is changed.
        if (daemon_) address_ = daemon_->read_line();
        // A constructor cannot use the ASSERT macros; it records the failure and leaves the
        // address empty, which SetUp checks.
        if (address_.empty()) ADD_FAILURE() << "the private bus did not start";
        ::chmod((dir / "bus").c_str(), 0777);
    }

    [[nodiscard]] const std::string& address() const { return address_; }

    // The caller owns the returned reference, which is null on failure. The message-bus flag makes
    // GDBus register with the daemon, which gives the connection a unique name.
    [[nodiscard]] GDBusConnection* connect() const {
        return g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
    }

private:
    std::unique_ptr<SpawnedProcess> daemon_;
    std::string address_;
};

struct CallOutcome {
    bool exited = false;
    // A raw wait status, to be read with WIFEXITED and WEXITSTATUS. The initial -1 does not count
    // as a normal exit, so a child that could not be started fails the success checks.
    int status = -1;
    std::string error_output;
};

/// Runs `gdbus call` on the bus (as `user` when given) while the service answers in this thread.
CallOutcome gdbus_call(const std::string& address, const std::string& method, const std::vector<std::string>& args,
                       std::optional<uid_t> user = std::nullopt) {
    std::vector<std::string> argv;
    if (user.has_value()) {
        const std::string id = std::to_string(*user);
        // setpriv changes the user, group and supplementary groups before it runs gdbus; "--" ends
        // its own options.
        argv = {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"};
    }
    for (const char* part : {"gdbus", "call", "--address"}) argv.emplace_back(part);
    argv.insert(argv.end(), {address, "--dest", kAppBusName, "--object-path", kAppBusPath, "--method",
                             std::string(kAppBusInterface) + "." + method});
    argv.insert(argv.end(), args.begin(), args.end());
    // Pointers into the strings of `argv`, taken only once that vector is complete, since growing
    // it could move the strings.
    std::vector<char*> raw;
    for (auto& arg : argv) raw.push_back(arg.data());
    raw.push_back(nullptr);

    CallOutcome outcome;
    GPid pid = 0;
    gint error_fd = -1;
    GError* error = nullptr;
    // The spawn has to be asynchronous: the service answers on this thread, so waiting here for
    // gdbus would block the reply it waits for. Without DO_NOT_REAP_CHILD the child watch could
    // not collect the exit status.
    if (!g_spawn_async_with_pipes(nullptr, raw.data(), nullptr,
                                  static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
                                  nullptr, &pid, nullptr, nullptr, &error_fd, &error)) {
        ADD_FAILURE() << "could not run gdbus: " << error->message;
        g_error_free(error);
        return outcome;
    }
    g_child_watch_add(
        pid,
        +[](GPid child, gint status, gpointer data) {
            auto* done = static_cast<CallOutcome*>(data);
            done->status = status;
            done->exited = true;
            g_spawn_close_pid(child);
        },
        &outcome);
    EXPECT_TRUE(iterate_until([&] { return outcome.exited; })) << "gdbus did not finish";
    // Once the child has exited, its end of the pipe is closed, so the loop meets end of file
    // after the buffered text.
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(error_fd, buffer, sizeof buffer)) > 0) outcome.error_output.append(buffer, got);
    ::close(error_fd);
    return outcome;
}

class AppBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus_.address().empty());
        connection_ = bus_.connect();
        ASSERT_NE(connection_, nullptr);
        service_ = std::make_unique<AppBusService>(AppBusActions{
            .show_main_window = [this] { calls_.emplace_back("show"); },
            .capture = [this] { calls_.emplace_back("capture"); },
            .capture_delayed =
                [this](unsigned seconds) { calls_.push_back("capture after " + std::to_string(seconds)); },
        });
        ASSERT_TRUE(service_->start(connection_).ok());
        // The bus grants the name asynchronously, so a successful start does not yet mean that
        // calls by name arrive.
        ASSERT_TRUE(iterate_until([this] { return name_has_owner(); })) << "the service never owned its name";
    }

    // Also runs when an ASSERT in SetUp failed, hence the null check. The service goes first
    // because it was started on this connection.
    void TearDown() override {
        service_.reset();
        if (connection_ != nullptr) {
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
    }

    // A failed call counts as "no owner". The synchronous call works on this thread because GDBus
    // receives replies on its own worker thread.
    bool name_has_owner() {
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
            g_variant_new("(s)", kAppBusName), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        gboolean owned = FALSE;
        if (reply != nullptr) {
            g_variant_get(reply, "(b)", &owned);
            g_variant_unref(reply);
        }
        return owned == TRUE;
    }

    // The order matters: the bus is built from the directory and, as members are destroyed in
    // reverse, goes before it.
    ScratchDir dir_;
    OpenSessionBus bus_{dir_};
    GDBusConnection* connection_ = nullptr;
    std::unique_ptr<AppBusService> service_;
    std::vector<std::string> calls_;
};

TEST_F(AppBusTest, EachMethodDoesItsActionOnceForTheSameUser) {
    const struct {
        const char* method;
        std::vector<std::string> args;
        const char* action;
    } cases[] = {
        {"ShowMainWindow", {}, "show"},
        {"Capture", {}, "capture"},
        {"CaptureDelayed", {"5"}, "capture after 5"},
        {"CaptureDelayed", {"0"}, "capture after 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        calls_.clear();
        const CallOutcome outcome = gdbus_call(bus_.address(), c.method, c.args);
        EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0) << outcome.error_output;
        // Comparing the whole list also catches an action that ran twice.
        EXPECT_EQ(calls_, std::vector<std::string>{c.action});
    }
}

TEST_F(AppBusTest, BadCallsAreRefusedWithoutAnyAction) {
    const struct {
        const char* method;
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {"CaptureDelayed", {"3601"}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"CaptureDelayed", {}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"Capture", {"1"}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"Quit", {}, "org.freedesktop.DBus.Error.UnknownMethod"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        const CallOutcome outcome = gdbus_call(bus_.address(), c.method, c.args);
        EXPECT_FALSE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0);
        EXPECT_NE(outcome.error_output.find(c.error), std::string::npos) << outcome.error_output;
    }
    // The list is not cleared between cases, so one check covers them all.
    EXPECT_TRUE(calls_.empty());
}

TEST_F(AppBusTest, AnotherUsersCallsAreRefused) {
    // Switching to another user id takes root's privileges.
    ASSERT_EQ(::getuid(), 0U) << "tests run as root to call as nobody";
    for (const char* method : {"ShowMainWindow", "Capture"}) {
        SCOPED_TRACE(method);
        const CallOutcome outcome = gdbus_call(bus_.address(), method, {}, kNobody);
        EXPECT_FALSE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0);
        EXPECT_NE(outcome.error_output.find("org.freedesktop.DBus.Error.AccessDenied"), std::string::npos)
            << outcome.error_output;
        // The bus daemon can also answer AccessDenied; this sentence shows that the service itself
        // refused.
        EXPECT_NE(outcome.error_output.find("Only the user running Quillframe may control it"), std::string::npos);
    }
    EXPECT_TRUE(calls_.empty());
    // The same call from this user still works afterwards.
    EXPECT_EQ(WEXITSTATUS(gdbus_call(bus_.address(), "Capture", {}).status), 0);
    EXPECT_EQ(calls_, std::vector<std::string>{"capture"});
}

/// ask_running_instance blocks, so it runs on its own thread while this one serves the calls.
Status ask_from_another_thread(const LaunchRequest& request, std::chrono::milliseconds owner_wait) {
    std::atomic<bool> done = false;
    Status outcome = Unit{};
    std::thread asker([&] {
        outcome = ask_running_instance(request, owner_wait);
        // Set after `outcome` is written, so seeing it true means that the result is there.
        done = true;
        // Setting the flag is not an event for the main loop; without the wakeup the blocked
        // iteration would notice it only at the next event or at the time limit.
        g_main_context_wakeup(nullptr);
    });
    iterate_until([&] { return done.load(); }, 30s);
    // Joins even after a timeout, because the thread uses this function's local variables.
    asker.join();
    return outcome;
}

TEST_F(AppBusTest, ALaunchAsksTheRunningInstanceForWhatItsOptionsSay) {
    EnvGuard env{"DBUS_SESSION_BUS_ADDRESS"};
    // The request takes no address, so the private bus is passed through the environment.
    env.set("DBUS_SESSION_BUS_ADDRESS", bus_.address());
    const struct {
        LaunchRequest request;
        const char* action;
    } cases[] = {
        {LaunchRequest{}, "show"},
        {LaunchRequest{.action = LaunchAction::Show}, "show"},
        {LaunchRequest{.action = LaunchAction::Capture}, "capture"},
        {LaunchRequest{.action = LaunchAction::Capture, .delay_seconds = 4}, "capture after 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        calls_.clear();
        auto asked = ask_from_another_thread(c.request, 5s);
        // The streamed `error()` is evaluated only when the check fails; on a success value
        // `std::get` would throw.
        EXPECT_TRUE(asked.ok()) << asked.error();
        EXPECT_EQ(calls_, std::vector<std::string>{c.action});
    }
}

TEST_F(AppBusTest, ALaunchWithNobodyAnsweringFailsAfterItsWait) {
    EnvGuard env{"DBUS_SESSION_BUS_ADDRESS"};
    env.set("DBUS_SESSION_BUS_ADDRESS", bus_.address());
    service_.reset();
    // Waits until the bus has dropped the name, so that the launch cannot still find the old
    // owner.
    ASSERT_TRUE(iterate_until([this] { return !name_has_owner(); }));

    // A short wait is enough, since nobody is going to take the name.
    auto asked = ask_from_another_thread(LaunchRequest{.action = LaunchAction::Capture}, 300ms);

    ASSERT_FALSE(asked.ok());
    EXPECT_EQ(asked.error(), "the running instance does not answer on the session bus");
}

}  // namespace
}  // namespace quillframe
