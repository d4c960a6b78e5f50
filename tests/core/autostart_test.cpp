/*
 * Checks how starting at login is switched on and off through a desktop entry file in the user's
 * autostart folder. The program's path is quoted by desktop_exec_argument, placed in the entry
 * text, and written by enable_autostart; autostart_enabled reads the state back from that file,
 * and disable_autostart deletes it. The plugin commands drive the same steps with the path of the
 * running program. Tests that touch files use a fixture which points HOME and XDG_CONFIG_HOME into
 * a scratch folder, so the real settings of the user are left alone.
 */
#include "desktop/autostart.h"

#include "env_guard.h"
#include "inline_commands.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace quillframe {
namespace {

TEST(DesktopExecArgument, QuotesAndEscapesAsTheDesktopEntrySpecificationSays) {
    const struct {
        const char* path;
        const char* written;
    } cases[] = {
        {"/usr/bin/quillframe", R"("/usr/bin/quillframe")"},
        {"/opt/Quill Frame/quillframe", R"("/opt/Quill Frame/quillframe")"},
        {"/opt/100%/quillframe", R"("/opt/100%%/quillframe")"},
        {"/opt/a\"b/q", R"("/opt/a\\"b/q")"},
        {"/opt/$HOME/q", R"("/opt/\\$HOME/q")"},
        {"/opt/`x`/q", R"("/opt/\\`x\\`/q")"},
        {"/opt/back\\slash/q", R"("/opt/back\\\\slash/q")"},
        {"/opt/new\nline/q", R"("/opt/new\nline/q")"},
        {"/opt/tab\there/q", R"("/opt/tab\there/q")"},
        {"/opt/it's;&|<>~*?#()/q", R"("/opt/it's;&|<>~*?#()/q")"},
    };
    // Two layers of escaping add up. Inside the quotes a dollar sign, backtick, double quote or
    // backslash gets a backslash, and the string layer then doubles that backslash: $ becomes \\$,
    // and a single backslash becomes four. A percent sign is doubled because it would otherwise
    // start a field code. A newline or tab needs the string layer alone, so it ends up as one
    // backslash and a letter.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(desktop_exec_argument(c.path), c.written);
    }
}

TEST(AutostartEntry, StartsTheGivenProgramAtLogin) {
    EXPECT_EQ(autostart_entry_text("/opt/Quill Frame/quillframe"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Version=1.0\n"
              "Name=Quillframe\n"
              "Comment=Quillframe - screenshot capture and editing\n"
              "Exec=\"/opt/Quill Frame/quillframe\"\n"
              "Icon=quillframe\n"
              "Terminal=false\n"
              "X-GNOME-Autostart-enabled=true\n");
}

// Runs the validator through a shell and returns what it printed, with its errors merged in by
// 2>&1. The status is the one from pclose, zero only for a clean exit, or -1 if the pipe could not
// be opened.
std::string validator_output(const std::filesystem::path& file, int& status) {
    const std::string command = "desktop-file-validate '" + file.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[256];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    status = pipe == nullptr ? -1 : ::pclose(pipe);
    return output;
}

TEST(AutostartEntry, PassesDesktopFileValidateEvenForAWkwardPaths) {
    if (!std::filesystem::exists("/usr/bin/desktop-file-validate")) GTEST_SKIP() << "desktop-file-utils missing";
    test::ScratchDir dir;
    // The second path puts a space and the characters that need escaping into one entry.
    for (const char* path : {"/usr/bin/quillframe", "/opt/Quill Frame/100% \"odd\" $x `y` back\\slash/quillframe"}) {
        SCOPED_TRACE(path);
        const auto file = dir / "org.quillframe.Quillframe.desktop";
        test::write_text_file(file, autostart_entry_text(path));
        int status = 0;
        const std::string output = validator_output(file, status);
        EXPECT_EQ(status, 0) << output;
        // Checked besides the status, since the validator can print warnings and still exit with
        // zero.
        EXPECT_EQ(output, "");
    }
}

class AutostartTest : public ::testing::Test {
protected:
    // Relies on the member order: scratch_ is declared before env_, so the folder exists when the
    // variables are set, and it is destroyed after env_.
    AutostartTest() : env_({"HOME", "XDG_CONFIG_HOME"}) {
        env_.set("HOME", (scratch_ / "home").string());
        env_.set("XDG_CONFIG_HOME", (scratch_ / "config").string());
    }
    std::filesystem::path entry() const { return scratch_ / "config/autostart/org.quillframe.Quillframe.desktop"; }

    test::ScratchDir scratch_;
    test::EnvGuard env_;
};

TEST_F(AutostartTest, EnableWritesTheEntryUnderXdgConfigHomeAndDisableRemovesIt) {
    EXPECT_EQ(autostart_entry_path(), entry());
    EXPECT_FALSE(autostart_enabled());
    ASSERT_TRUE(enable_autostart("/usr/bin/quillframe").ok());
    EXPECT_TRUE(autostart_enabled());
    std::ostringstream text;
    // Streams the whole file into the string, line ends included, for an exact comparison.
    text << std::ifstream(entry()).rdbuf();
    EXPECT_EQ(text.str(), autostart_entry_text("/usr/bin/quillframe"));
    ASSERT_TRUE(disable_autostart().ok());
    EXPECT_FALSE(std::filesystem::exists(entry()));
    EXPECT_FALSE(autostart_enabled());
    EXPECT_TRUE(disable_autostart().ok());  // already off
}

TEST_F(AutostartTest, FallsBackToDotConfigWithoutXdgConfigHome) {
    env_.set("XDG_CONFIG_HOME", std::nullopt);
    // The path has to follow the environment at the time of the call; a folder remembered from an
    // earlier test in the same process would not match.
    EXPECT_EQ(autostart_entry_path(), scratch_ / "home/.config/autostart/org.quillframe.Quillframe.desktop");
}

TEST_F(AutostartTest, AnEntryTheDesktopWouldIgnoreCountsAsOff) {
    // The third case lacks the GNOME key, so its absence must not count as off. Text that does not
    // parse, or an empty file, counts as off although the file exists.
    const struct {
        const char* text;
        bool enabled;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=q\nHidden=true\n", false},
        {"[Desktop Entry]\nType=Application\nExec=q\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nType=Application\nExec=q\nHidden=false\n", true},
        {"not a key file at all", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        test::write_text_file(entry(), c.text);
        EXPECT_EQ(autostart_enabled(), c.enabled);
    }
}

TEST_F(AutostartTest, CommandsReportAndChangeTheStateWithTheRunningProgramsPath) {
    test::InlineScheduler scheduler;
    CommandTable table(scheduler);
    register_autostart_services(table);
    EXPECT_EQ(test::run_command(table, "plugin:autostart|is_enabled").value(), Json(false));
    ASSERT_TRUE(test::run_command(table, "plugin:autostart|enable").ok());
    EXPECT_EQ(test::run_command(table, "plugin:autostart|is_enabled").value(), Json(true));
    // The running program is the test binary here, so the expected path is asked for and not
    // spelled out.
    auto executable = running_executable();
    ASSERT_TRUE(executable.ok());
    EXPECT_TRUE(executable.value().is_absolute());
    std::ostringstream text;
    text << std::ifstream(entry()).rdbuf();
    // The newline at the end makes the match cover the rest of the line, so extra arguments after
    // the program would fail the test.
    EXPECT_NE(text.str().find("Exec=" + desktop_exec_argument(executable.value().string()) + "\n"), std::string::npos);
    ASSERT_TRUE(test::run_command(table, "plugin:autostart|disable").ok());
    EXPECT_EQ(test::run_command(table, "plugin:autostart|is_enabled").value(), Json(false));
}

TEST_F(AutostartTest, AFolderThatCannotBeMadeIsReported) {
    // A plain file takes the place of the autostart folder, so the entry's parent cannot be
    // created.
    test::write_text_file(scratch_ / "config/autostart", "a file, not a folder");
    auto enabled = enable_autostart("/usr/bin/quillframe");
    ASSERT_FALSE(enabled.ok());
    EXPECT_FALSE(autostart_enabled());
}

}  // namespace
}  // namespace quillframe
