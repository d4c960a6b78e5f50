// The portal shortcut fallback against a test peer of org.freedesktop.portal.GlobalShortcuts
// (tests/peers/global_shortcuts_peer.py) on a private session bus without service files: no real
// xdg-desktop-portal can run on the test machines (it needs a compositor and a desktop backend).
#include "desktop/portal_global_shortcuts.h"
#include "app_flags.h"

#include "env_guard.h"
#include "portal_test_peer.h"
#include "scratch_dir.h"
#include "spawned_process.h"
#include "util/json.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace quillframe {
namespace {

using namespace std::chrono_literals;

// The condition is tested before the deadline on each pass, so it runs at least once, even with a
// limit of zero. It runs on the calling thread between sleeps of 10 ms, and a condition that makes
// a D-Bus call can stretch the wait past the limit.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

/// A private bus with the GlobalShortcuts peer on it, and a control connection to the peer.
class ShortcutsPeer {
public:
    // Each failed step returns early and leaves control_ null, which is what ready() reports. The
    // order matters: the peer needs the address the bus prints, and the environment is changed
    // only after the peer has said "ready", so code under test cannot reach the bus before the
    // peer is there.
    explicit ShortcutsPeer(const std::filesystem::path& dir, test::EnvGuard& env) {
        bus_ = test::SpawnedProcess::start({"dbus-daemon", "--session", "--nofork", "--print-address=1",
                                            "--address=unix:path=" + (dir / "bus").string()});
        if (!bus_) return;
        const std::string address = bus_->read_line();
        const auto script =
            std::filesystem::path(__FILE__).parent_path().parent_path() / "peers" / "global_shortcuts_peer.py";
        peer_ = test::SpawnedProcess::start({"/usr/bin/python3", script.string(), address});
        if (!peer_ || peer_->read_line() != "ready") return;
        env.set("DBUS_SESSION_BUS_ADDRESS", address);
        // This connection is separate from the one the code under test uses. The
        // MESSAGE_BUS_CONNECTION flag makes GIO say Hello to the daemon; without it the daemon
        // would not route calls to the peer's name.
        control_ = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
    }
    ShortcutsPeer(const ShortcutsPeer&) = delete;
    ShortcutsPeer& operator=(const ShortcutsPeer&) = delete;
    // The destructor body runs before the members are destroyed, so the connection is released
    // while the bus still runs. The peer then goes before the bus, in reverse order of
    // declaration.
    ~ShortcutsPeer() {
        if (control_ != nullptr) g_object_unref(control_);
    }

    [[nodiscard]] bool ready() const { return control_ != nullptr; }
    // Dereferences peer_, so it may be called only once ready() has returned true, which SetUp
    // asserts.
    [[nodiscard]] pid_t pid() const { return peer_->pid(); }

    void set_bind_answer(const char* mode, unsigned delay_ms = 0) {
        call("SetBindAnswer", g_variant_new("(su)", mode, delay_ms));
    }
    void activate(const char* id) { call("Activate", g_variant_new("(s)", id)); }

    Json sessions() {
        GVariant* reply = call("Sessions", nullptr);
        if (reply == nullptr) return Json::array();
        const gchar* text = nullptr;
        // The "&s" format borrows the string from the reply instead of copying it, so the text
        // must be parsed before the reply is released.
        g_variant_get(reply, "(&s)", &text);
        Json parsed = Json::parse(text);
        g_variant_unref(reply);
        return parsed;
    }

    // Closed sessions stay in the peer's list with "closed" set, so this differs from
    // sessions().size(). A failed call yields an empty array and therefore 0.
    std::size_t open_sessions() {
        std::size_t open = 0;
        for (const Json& session : sessions()) open += session["closed"] == false ? 1 : 0;
        return open;
    }

private:
    // Blocks for at most 5 seconds and returns null on failure; the error text is dropped. A
    // floating variant passed as the parameters is consumed by the call.
    GVariant* call(const char* method, GVariant* parameters) {
        return g_dbus_connection_call_sync(control_, "org.quillframe.test.Shortcuts", "/org/quillframe/test",
                                           "org.quillframe.test.ShortcutsControl", method, parameters, nullptr,
                                           G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    }

    std::unique_ptr<test::SpawnedProcess> bus_;
    std::unique_ptr<test::SpawnedProcess> peer_;
    GDBusConnection* control_ = nullptr;
};

class PortalShortcuts : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(peer_.ready()) << "the GlobalShortcuts test peer did not start"; }
    // The capture callback holds a pointer to the fixture, so the session is stopped here, before
    // the members are destroyed.
    void TearDown() override { stop_portal_shortcut_session(); }

    Status start(std::chrono::milliseconds bind_limit = 20s) {
        return start_portal_shortcut_session([this] { ++captures_; },
                                             PortalShortcutLimits{bind_limit, PORTAL_STOP_WAIT});
    }

    // The declaration order is needed: the constructor of peer_ uses both scratch_ and env_. On
    // destruction the peer and its bus end before the directory that holds the socket goes.
    test::EnvGuard env_{"DBUS_SESSION_BUS_ADDRESS"};
    test::ScratchDir scratch_;
    ShortcutsPeer peer_{scratch_.path(), env_};
    // Atomic because the callback arrives on another thread: the test thread only sleeps and
    // polls, and runs no main loop.
    std::atomic<int> captures_{0};
};

TEST_F(PortalShortcuts, ABoundShortcutTurnsEachActivationIntoOneCaptureUntilStopped) {
    auto started = start();
    ASSERT_TRUE(started.ok()) << started.error();
    EXPECT_TRUE(PORTAL_ACTIVE.load());
    const Json sessions = peer_.sessions();
    ASSERT_EQ(sessions.size(), 1U);
    EXPECT_EQ(
        sessions[0]["shortcuts"],
        Json::parse(R"([["quillframe.capture", {"description": "Take screenshot", "preferred_trigger": "Print"}]])"));

    // The foreign id is sent first, so if it were counted as well, the final count would be 2 and
    // not 1.
    peer_.activate("some.other.id");
    peer_.activate("quillframe.capture");
    ASSERT_TRUE(wait_until([&] { return captures_.load() >= 1; }));
    stop_portal_shortcut_session();
    EXPECT_FALSE(PORTAL_ACTIVE.load());
    // The peer may see the close only after the stop has returned, so the count is polled.
    EXPECT_TRUE(wait_until([&] { return peer_.open_sessions() == 0; })) << "the session was not closed";
    peer_.activate("quillframe.capture");
    peer_.sessions();  // a round trip after the activation: it had its chance to arrive
    EXPECT_EQ(captures_.load(), 1);
}

TEST_F(PortalShortcuts, RefusalsLeaveNoSessionAndSayWhy) {
    struct Case {
        const char* mode;
        std::string message;
    };
    // The two cases refuse at different points: in the first the request is answered as cancelled,
    // in the second the BindShortcuts call itself fails. The second message therefore carries the
    // "GDBus.Error:" prefix and error name that GLib puts before the peer's text.
    const Case cases[] = {
        {"cancel", "GlobalShortcuts bind rejected: the request was cancelled"},
        {"error",
         "GlobalShortcuts BindShortcuts failed: GDBus.Error:org.freedesktop.portal.Error.Failed: the portal "
         "refused the shortcuts"},
    };
    for (const Case& c : cases) {
        peer_.set_bind_answer(c.mode);
        auto started = start();
        ASSERT_FALSE(started.ok()) << c.mode;
        EXPECT_EQ(started.error(), c.message);
        EXPECT_FALSE(PORTAL_ACTIVE.load());
        // Counts open sessions and not list entries, because the session of the earlier case is
        // still listed as closed. No stop is called between cases, so the failed start itself has
        // to close its session.
        EXPECT_TRUE(wait_until([&] { return peer_.open_sessions() == 0; })) << c.mode;
    }
}

TEST_F(PortalShortcuts, ADialogLeftOpenPastTheLimitTimesOut) {
    peer_.set_bind_answer("silent");
    // The short limit replaces the 20 seconds of the fixture's default, so the test waits only 600
    // ms for an answer that does not come.
    auto started = start(600ms);
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error(), "GlobalShortcuts BindShortcuts timed out");
    EXPECT_FALSE(PORTAL_ACTIVE.load());
    EXPECT_TRUE(wait_until([&] { return peer_.open_sessions() == 0; }));
}

TEST_F(PortalShortcuts, StartingTwiceLeavesOneSessionAndOneCapturePerActivation) {
    ASSERT_TRUE(start().ok());
    // The second start succeeds and replaces the first session. The peer then lists two sessions,
    // of which one is open.
    ASSERT_TRUE(start().ok());
    EXPECT_TRUE(wait_until([&] { return peer_.open_sessions() == 1; }));
    EXPECT_EQ(peer_.sessions().size(), 2U);
    peer_.activate("quillframe.capture");
    ASSERT_TRUE(wait_until([&] { return captures_.load() >= 1; }));
    // This round trip gives a second capture time to arrive. A count of 2 would mean that the
    // replaced session still listens.
    peer_.sessions();
    EXPECT_EQ(captures_.load(), 1);
}

TEST_F(PortalShortcuts, StopReturnsWithinTheStopWaitWhenThePortalHangs) {
    ASSERT_TRUE(start().ok());
    // A stopped process keeps its bus connection and name, so calls to it go unanswered instead of
    // failing at once. No assertion stands between here and SIGCONT, so an early return cannot
    // leave the peer frozen for the teardown.
    ASSERT_EQ(::kill(peer_.pid(), SIGSTOP), 0);
    const auto before = std::chrono::steady_clock::now();
    stop_portal_shortcut_session();
    const auto took = std::chrono::steady_clock::now() - before;
    ::kill(peer_.pid(), SIGCONT);
    EXPECT_FALSE(PORTAL_ACTIVE.load());
    // The wait is bounded by PORTAL_STOP_WAIT; the rest is slack for a busy machine.
    EXPECT_LT(took, PORTAL_STOP_WAIT + 1500ms);
}

TEST(PortalShortcutsUnavailable, APortalWithoutGlobalShortcutsOrNoPortalAtAllIsUnavailable) {
    test::EnvGuard env{"DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"};
    test::ScratchDir scratch;
    // This peer serves the screenshot portal, so the portal's name has an owner on the bus but
    // GlobalShortcuts is not offered. The second half points at a socket that does not exist, so
    // there is no bus at all.
    auto screenshot_only = test::PortalTestPeer::start(scratch.path(), env);
    ASSERT_NE(screenshot_only, nullptr);
    auto started = start_portal_shortcut_session([] {});
    ASSERT_FALSE(started.ok());
    // A result of 0 from rfind with position 0 means that the text starts with the prefix. The
    // rest, which depends on the cause, is left open.
    EXPECT_EQ(started.error().rfind("GlobalShortcuts portal unavailable: ", 0), 0U) << started.error();

    env.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (scratch.path() / "no-bus").string());
    started = start_portal_shortcut_session([] {});
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error().rfind("GlobalShortcuts portal unavailable: ", 0), 0U) << started.error();
    EXPECT_FALSE(PORTAL_ACTIVE.load());
}

}  // namespace
}  // namespace quillframe
