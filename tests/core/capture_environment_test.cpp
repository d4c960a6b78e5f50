/*
 * Checks the JSON description of the desktop session. Each case sets environment variables and a
 * cached portal permission, then compares one expected object twice: with the result of calling
 * get_capture_environment directly, and with that of the command of the same name run through a
 * CommandTable. The environment and PREFS_CACHE are shared by the whole process, so each case
 * changes them through objects that live only for that case.
 */
#include "commands/platform.h"
#include "platform/portal_prefs.h"

#include "env_guard.h"
#include "inline_commands.h"
#include "storage/app_paths.h"

#include <gtest/gtest.h>

namespace quillframe {
namespace {

/// Puts a permission value in the cache for the real application data directory and restores
/// the cache afterwards, so no test writes into the user's own files.
class CachedPermission {
public:
    explicit CachedPermission(bool granted) {
        // Held only while the fields are swapped, so the code under test can take the mutex itself
        // afterwards.
        std::lock_guard guard(PREFS_CACHE.mutex);
        saved_dir_ = PREFS_CACHE.dir;
        saved_value_ = PREFS_CACHE.portal_granted;
        // The cached permission is stored next to the directory it belongs to, so the two are
        // replaced and restored together.
        PREFS_CACHE.dir = app_data_dir().value();
        PREFS_CACHE.portal_granted = granted;
    }
    CachedPermission(const CachedPermission&) = delete;
    CachedPermission& operator=(const CachedPermission&) = delete;
    ~CachedPermission() {
        std::lock_guard guard(PREFS_CACHE.mutex);
        PREFS_CACHE.dir = saved_dir_;
        PREFS_CACHE.portal_granted = saved_value_;
    }

private:
    std::optional<std::filesystem::path> saved_dir_;
    bool saved_value_ = false;
};

// The permission counts only on Wayland: the first case has it granted and still expects
// unsupported. A session type spelled Wayland and a set WAYLAND_DISPLAY are each enough for
// isWayland, and the desktop name comes out in lower case.
TEST(CaptureEnvironment, DescribesTheSessionAndThePortalPermission) {
    const struct {
        const char* name;
        std::vector<std::pair<const char*, std::string>> env;
        bool granted;
        Json expected;
    } cases[] = {
        {"X11 with an unknown desktop",
         {},
         true,
         {{"os", "linux"},
          {"isWayland", false},
          {"screenRecording", "unsupported"},
          {"desktop", "unknown"},
          {"screenshotPortal", "unsupported"},
          {"trayMayBeInvisible", false}}},
        {"GNOME on Wayland before any permission",
         {{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}, {"XDG_SESSION_TYPE", "Wayland"}},
         false,
         {{"os", "linux"},
          {"isWayland", true},
          {"screenRecording", "unsupported"},
          {"desktop", "ubuntu:gnome"},
          {"screenshotPortal", "unknown"},
          {"trayMayBeInvisible", true}}},
        {"KDE on Wayland with permission",
         {{"XDG_CURRENT_DESKTOP", "KDE"}, {"WAYLAND_DISPLAY", "wayland-0"}},
         true,
         {{"os", "linux"},
          {"isWayland", true},
          {"screenRecording", "unsupported"},
          {"desktop", "kde"},
          {"screenshotPortal", "granted"},
          {"trayMayBeInvisible", false}}},
        {"GNOME on X11",
         {{"XDG_CURRENT_DESKTOP", "GNOME"}, {"XDG_SESSION_TYPE", "x11"}},
         false,
         {{"os", "linux"},
          {"isWayland", false},
          {"screenRecording", "unsupported"},
          {"desktop", "gnome"},
          {"screenshotPortal", "unsupported"},
          {"trayMayBeInvisible", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case sets nothing and expects X11 with an unknown desktop, so it relies on
        // these four being unset here, whatever session runs the tests.
        test::EnvGuard env{"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"};
        for (const auto& [name, value] : c.env) env.set(name, value);
        CachedPermission permission(c.granted);
        EXPECT_EQ(capture_environment_json(get_capture_environment()), c.expected);

        test::InlineScheduler scheduler;
        CommandTable table(scheduler);
        register_platform_commands(table);
        EXPECT_EQ(test::run_command(table, "get_capture_environment").value(), c.expected);
    }
}

}  // namespace
}  // namespace quillframe
