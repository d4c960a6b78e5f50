/*
 * Covers what surrounds a run of the process: the GDK backend picked from the environment at the
 * start, and the cleanup and crash record at the end. The teardown scenarios install hooks or take
 * the lock in a child process, which then returns, exits or dies by a signal. The parent
 * afterwards checks how the child ended and which files it left. Both sides agree on the paths
 * because the fixture sets the XDG variables before a child starts.
 */
#include "lifecycle.h"

#include "app_flags.h"
#include "child_process.h"
#include "env_guard.h"
#include "scratch_dir.h"
#include "storage/core_crash_record.h"
#include "storage/instance_lock.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace quillframe {
namespace {

namespace fs = std::filesystem;
using test::env_value;
using test::EnvGuard;
using test::run_in_child;

// In the optional fields nullopt means the variable is unset, which differs from set but empty.
// The last field is GDK_BACKEND as it must stand after the call.
struct BackendCase {
    const char* name;
    std::optional<std::string> wayland_display;
    std::optional<std::string> gdk_backend;
    std::optional<std::string> expected_backend;
};

TEST(EnsureLinuxTrayGdkBackend, SelectsX11OnlyOnWaylandWhenTheUserChoseNoBackend) {
    // C3 opens a two-byte sequence, but 28 is not a continuation byte.
    const std::string not_utf8 = "\xc3\x28";
    const BackendCase cases[] = {
        {"wayland, backend unset", "wayland-0", std::nullopt, "x11"},
        {"wayland, backend not UTF-8 counts as unset", "wayland-0", not_utf8, "x11"},
        {"wayland, user chose wayland", "wayland-0", "wayland", "wayland"},
        {"wayland, user chose another backend", "wayland-0", "broadway", "broadway"},
        {"wayland, backend set but empty", "wayland-0", "", ""},
        {"display empty", "", std::nullopt, std::nullopt},
        {"display unset", std::nullopt, std::nullopt, std::nullopt},
        {"display not UTF-8 counts as unset", not_utf8, std::nullopt, std::nullopt},
        {"x11 session keeps the user's backend", std::nullopt, "wayland", "wayland"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnvGuard env{"WAYLAND_DISPLAY", "GDK_BACKEND"};
        // Both variables are set for each case, so neither the session running the tests nor the
        // previous case decides the outcome.
        env.set("WAYLAND_DISPLAY", c.wayland_display);
        env.set("GDK_BACKEND", c.gdk_backend);

        ensure_linux_tray_gdk_backend();

        EXPECT_EQ(env_value("GDK_BACKEND"), c.expected_backend);
        EXPECT_EQ(env_value("WAYLAND_DISPLAY"), c.wayland_display);
    }
}

/// The teardown flag and the held lock are process-wide, so each scenario runs in its own child.
class TeardownTest : public ::testing::Test {
protected:
    void SetUp() override {
        env_.set("XDG_RUNTIME_DIR", dir_.path().string());
        // The teardown gives GNOME's key bindings back: keep it off this machine's own settings.
        env_.set("XDG_DATA_HOME", (dir_ / "data").string());
        env_.set("GSETTINGS_BACKEND", "memory");
    }

    // The name has to match the file the lock code creates, or the checks that it is gone would
    // pass for nothing. RunsItsStepsOnlyForTheFirstCaller guards this by also requiring the file
    // to exist.
    [[nodiscard]] fs::path lock_file() const { return dir_ / "quillframe.instance.lock"; }

    test::ScratchDir dir_;
    EnvGuard env_{"XDG_RUNTIME_DIR"};
};

TEST_F(TeardownTest, RunsItsStepsOnlyForTheFirstCaller) {
    const fs::path path = lock_file();
    const auto child = run_in_child([&] {
        auto acquired = [] { return std::holds_alternative<LockAcquired>(try_acquire_instance_lock()); };
        if (!acquired()) return std::string("not acquired");
        teardown_shortcuts_and_lock();
        // A teardown that ran shows in two ways: the lock file is gone and the watcher has been
        // told to stop.
        if (fs::exists(path) || !TRIGGER_WATCHER_STOP.load()) return std::string("first teardown did not run");
        // Make every step observable again: a held lock and a watcher that is not asked to stop.
        TRIGGER_WATCHER_STOP.store(false);
        if (!acquired()) return std::string("not re-acquired");
        teardown_shortcuts_and_lock();
        // Both traces must be untouched; a missing file or a raised flag alone would mean that a
        // step ran again.
        return std::string(fs::exists(path) && !TRIGGER_WATCHER_STOP.load() ? "second call did nothing"
                                                                            : "second call ran the steps again");
    });

    EXPECT_EQ(child.text, "second call did nothing");
}

TEST_F(TeardownTest, ACrashAfterTheHooksAreInstalledStillRemovesTheLockFile) {
    const auto child = run_in_child([] {
        if (!std::holds_alternative<LockAcquired>(try_acquire_instance_lock())) return std::string("not acquired");
        install_emergency_shortcut_restore_hooks();
        ::close(STDERR_FILENO);  // keep the crash message out of the test log
        // Nothing is returned after this call, as it ends the child with SIGABRT. The lock file
        // can then only be removed by the hooks installed above.
        stop_process("simulated crash");
    });

    EXPECT_TRUE(child.killed_by(SIGABRT)) << child.text;
    EXPECT_FALSE(fs::exists(lock_file()));
}

TEST_F(TeardownTest, AFatalSignalLeavesACrashRecordAndStillEndsTheProcessWithThatSignal) {
    const fs::path record = core_crash_record_path(dir_ / "data" / "org.quillframe.Quillframe");
    // Each signal ends its process, so each gets a fresh child. Taking the record at the end of a
    // round clears the way for the next one.
    for (const int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        const auto child = run_in_child([signal_number] {
            install_emergency_shortcut_restore_hooks();
            ::raise(signal_number);
            // Reached only if a handler swallowed the signal; the child then ends normally and
            // killed_by fails, with this text as the message.
            return std::string("survived the signal");
        });
        EXPECT_TRUE(child.killed_by(signal_number)) << signal_number << ": " << child.text;
        const auto taken = take_core_crash_record(record);
        ASSERT_TRUE(taken.has_value()) << signal_number;
        EXPECT_EQ(taken->reason, crash_signal_name(signal_number));
        EXPECT_EQ(taken->detail, std::nullopt);
        // The bound lies in September 2020 in milliseconds, so a zero or a time in seconds, around
        // 1.7 billion, fails.
        EXPECT_GT(taken->occurred_at_ms, 1'600'000'000'000);
        EXPECT_FALSE(fs::exists(record)) << "taking the record removes it";
    }
}

TEST_F(TeardownTest, ATerminateLeavesItsMessageInTheRecordAndItsAbortDoesNotOverwriteIt) {
    // The return type is spelled out because the body has no return statement and would otherwise
    // be deduced as void.
    const auto child = run_in_child([]() -> std::string {
        install_emergency_shortcut_restore_hooks();
        ::close(STDERR_FILENO);
        stop_process("setup failed: missing default window icon");
    });
    EXPECT_TRUE(child.killed_by(SIGABRT)) << child.text;
    const auto taken = take_core_crash_record(core_crash_record_path(dir_ / "data" / "org.quillframe.Quillframe"));
    ASSERT_TRUE(taken.has_value());
    // The abort that follows terminate raises SIGABRT, which has a crash record of its own in the
    // test above. The first record must win, or the message would be lost.
    EXPECT_EQ(taken->reason, "terminate");
    EXPECT_EQ(taken->detail, std::optional<std::string>("setup failed: missing default window icon"));
}

TEST_F(TeardownTest, AnExitThatBypassesTheEventLoopRemovesTheLockFileThroughTheExitHandler) {
    const auto child = run_in_child([] {
        if (!std::holds_alternative<LockAcquired>(try_acquire_instance_lock())) return std::string("not acquired");
        install_emergency_shortcut_restore_hooks();
        // std::exit runs the registered exit handlers but does not unwind the stack, so local
        // destructors cannot be what releases the lock.
        std::exit(7);
    });

    EXPECT_TRUE(child.exited_with(7)) << child.text;
    EXPECT_FALSE(fs::exists(lock_file()));
    EXPECT_FALSE(fs::exists(core_crash_record_path(dir_ / "data" / "org.quillframe.Quillframe")))
        << "an orderly exit leaves no crash record";
}

TEST(CoreCrashRecord, AnUnreadableRecordIsReportedOnceAsUnknownAndNoRecordIsNone) {
    test::ScratchDir dir;
    const fs::path record = core_crash_record_path(dir.path());
    EXPECT_EQ(take_core_crash_record(record), std::nullopt);
    // Three ways to be unreadable: broken syntax, valid JSON that is not an object, and an object
    // whose fields have the wrong types.
    for (const char* content : {"{not json", "[]", R"({"reason":5,"occurredAtMs":"x"})"}) {
        test::write_text_file(record, content);
        EXPECT_EQ(take_core_crash_record(record), (CoreCrashRecord{"unknown", std::nullopt, 0})) << content;
        EXPECT_FALSE(fs::exists(record));
    }
}

}  // namespace
}  // namespace quillframe
