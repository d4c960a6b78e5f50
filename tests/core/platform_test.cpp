/*
 * Checks how the desktop name, the GNOME test and the Wayland test are derived from environment
 * variables, with one table row per combination. Each row runs under its own EnvGuard, which
 * clears the variables involved and puts them back when the row is done. A last test covers the
 * guard itself, since the rows depend on it to stay independent of each other and of the session
 * the tests run in.
 */
#include "commands/platform.h"

#include "env_guard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillframe {
namespace {

using test::EnvGuard;

// One environment and the three answers expected from it.
struct SessionCase {
    const char* name;
    std::vector<std::pair<const char*, std::string>> env;  // everything else is unset
    const char* desktop;
    bool gnome;
    bool wayland;
};

// The bytes 0xFF and 0xFE never occur in valid UTF-8, so this value cannot be read as text.
const std::string kNotUtf8 = "\xff\xfe";

TEST(SessionDetection, ReadsDesktopGnomeAndWaylandFromTheEnvironment) {
    // Variables read as text count as unset when they are not UTF-8: with such an
    // XDG_CURRENT_DESKTOP, the "XFCE" in DESKTOP_SESSION gives "xfce". An empty value is still set
    // and blocks that fallback. GNOME_SETUP_DISPLAY counts by mere presence, even when empty,
    // while an empty WAYLAND_DISPLAY leaves the decision to the session type, which must equal
    // "wayland" in any letter case.
    const SessionCase cases[] = {
        {"empty environment", {}, "unknown", false, false},
        {"ubuntu:GNOME is lower-cased", {{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}}, "ubuntu:gnome", true, false},
        {"DESKTOP_SESSION is the fallback", {{"DESKTOP_SESSION", "plasma"}}, "plasma", false, false},
        {"XDG_CURRENT_DESKTOP wins over DESKTOP_SESSION",
         {{"XDG_CURRENT_DESKTOP", "KDE"}, {"DESKTOP_SESSION", "gnome"}},
         "kde",
         false,
         false},
        {"an empty XDG_CURRENT_DESKTOP is still set",
         {{"XDG_CURRENT_DESKTOP", ""}, {"DESKTOP_SESSION", "plasma"}},
         "",
         false,
         false},
        {"XDG_CURRENT_DESKTOP not UTF-8 counts as unset",
         {{"XDG_CURRENT_DESKTOP", kNotUtf8}, {"DESKTOP_SESSION", "XFCE"}},
         "xfce",
         false,
         false},
        {"both desktop variables not UTF-8",
         {{"XDG_CURRENT_DESKTOP", kNotUtf8}, {"DESKTOP_SESSION", kNotUtf8}},
         "unknown",
         false,
         false},
        {"GNOME_SETUP_DISPLAY present but empty",
         {{"XDG_CURRENT_DESKTOP", "KDE"}, {"GNOME_SETUP_DISPLAY", ""}},
         "kde",
         true,
         false},
        {"GNOME_SETUP_DISPLAY not UTF-8 still counts", {{"GNOME_SETUP_DISPLAY", kNotUtf8}}, "unknown", true, false},
        {"GNOME_DESKTOP_SESSION_ID present",
         {{"GNOME_DESKTOP_SESSION_ID", "this-is-deprecated"}},
         "unknown",
         true,
         false},
        {"XDG_SESSION_DESKTOP contains gnome in any case",
         {{"XDG_SESSION_DESKTOP", "GNOME-Classic"}},
         "unknown",
         true,
         false},
        {"XDG_SESSION_DESKTOP not UTF-8 counts as unset",
         {{"XDG_SESSION_DESKTOP", "gnome\xff"}},
         "unknown",
         false,
         false},
        {"XDG_SESSION_DESKTOP of another desktop", {{"XDG_SESSION_DESKTOP", "xfce"}}, "unknown", false, false},
        {"WAYLAND_DISPLAY set", {{"WAYLAND_DISPLAY", "wayland-0"}}, "unknown", false, true},
        {"WAYLAND_DISPLAY not UTF-8 still counts", {{"WAYLAND_DISPLAY", kNotUtf8}}, "unknown", false, true},
        {"WAYLAND_DISPLAY empty, session type Wayland",
         {{"WAYLAND_DISPLAY", ""}, {"XDG_SESSION_TYPE", "Wayland"}},
         "unknown",
         false,
         true},
        {"WAYLAND_DISPLAY empty, session type x11",
         {{"WAYLAND_DISPLAY", ""}, {"XDG_SESSION_TYPE", "x11"}},
         "unknown",
         false,
         false},
        {"session type must equal wayland", {{"XDG_SESSION_TYPE", "wayland-ish"}}, "unknown", false, false},
        {"session type not UTF-8 counts as unset", {{"XDG_SESSION_TYPE", "wayland\xff"}}, "unknown", false, false},
        {"GNOME on Wayland", {{"XDG_CURRENT_DESKTOP", "GNOME"}, {"XDG_SESSION_TYPE", "wayland"}}, "gnome", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built inside the loop so that each row starts with all seven variables unset. A variable
        // left out here would leak in from the real session and change the answers.
        EnvGuard env{"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "GNOME_SETUP_DISPLAY", "GNOME_DESKTOP_SESSION_ID",
                     "XDG_SESSION_DESKTOP", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"};
        for (const auto& [name, value] : c.env) env.set(name, value);

        EXPECT_EQ(current_desktop(), c.desktop);
        EXPECT_EQ(is_gnome_desktop(), c.gnome);
        EXPECT_EQ(is_wayland_session(), c.wayland);
    }
}

// Nests two guards to check that the inner one puts back what the outer one had set up, not what
// the process started with.
TEST(EnvGuard, RestoresEveryVariableItChangedByteForByte) {
    EnvGuard outer{"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"};
    // A value that is not text shows that saving and restoring works on raw bytes.
    outer.set("XDG_CURRENT_DESKTOP", kNotUtf8);
    {
        EnvGuard inner{"XDG_CURRENT_DESKTOP"};
        // The inner guard was not given this name, so set() itself has to remember the old state
        // for the variable to be unset again afterwards.
        inner.set("DESKTOP_SESSION", "plasma");
        EXPECT_EQ(current_desktop(), "plasma");
    }
    EXPECT_EQ(test::env_value("XDG_CURRENT_DESKTOP"), kNotUtf8);
    // Unset and empty are different states here; restoring an empty string would fail this check.
    EXPECT_EQ(test::env_value("DESKTOP_SESSION"), std::nullopt);
}

}  // namespace
}  // namespace quillframe
