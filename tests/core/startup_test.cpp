/*
 * Checks what a user reads when the program cannot reach a display. The first test compares the
 * message builder's text for set, unset and empty variables. The second starts the real binary
 * through run_program(), which collects its standard error and wait status, and expects the same
 * sentence, exit status 1 and no lock file left behind.
 */
#include "lifecycle.h"

#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace quillframe {
namespace {

struct ProgramRun {
    // The raw value from waitpid(), to be read with WIFEXITED and its relatives; an exit with 1 is
    // not stored as 1.
    int status = 0;
    std::string error_output;
};

/// Runs the real program with exactly `environment` and waits for it to end.
ProgramRun run_program(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    // execve() takes char* arrays that end in a null pointer. The entries point into the caller's
    // strings, which live until the call returns.
    std::vector<char*> argv{const_cast<char*>(QUILLFRAME_APP_BINARY)};
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    int fds[2];
    if (::pipe(fds) != 0) ADD_FAILURE() << "pipe() failed";
    // Empties the output buffers before the fork, so that the child does not start with a copy of
    // pending text.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    // The child makes the pipe its standard error. The parent has to close its own write end, or
    // its read loop would never see the end of the output. Status 127 means that the program could
    // not be executed.
    if (pid == 0) {
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // Output is read to its end before waitpid(). The other way round, a child that fills the pipe
    // would wait for a reader while the parent waits for the child.
    ProgramRun run;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fds[0], buffer, sizeof buffer)) > 0) run.error_output.append(buffer, got);
    ::close(fds[0]);
    ::waitpid(pid, &run.status, 0);
    return run;
}

TEST(DisplayFailureMessage, NamesWhatIsMissingOrWhatCouldNotBeOpened) {
    // An empty variable counts as unset, and only variables with a value are named in the message.
    const struct {
        std::optional<std::string> display;
        std::optional<std::string> wayland;
        const char* expected;
    } cases[] = {
        {std::nullopt, std::nullopt,
         "Quillframe needs a graphical session, but neither DISPLAY nor WAYLAND_DISPLAY is set."},
        {"", "", "Quillframe needs a graphical session, but neither DISPLAY nor WAYLAND_DISPLAY is set."},
        {":99", std::nullopt, "Quillframe could not open the display (DISPLAY=:99)."},
        {std::nullopt, "wayland-1", "Quillframe could not open the display (WAYLAND_DISPLAY=wayland-1)."},
        {":0", "wayland-0", "Quillframe could not open the display (DISPLAY=:0, WAYLAND_DISPLAY=wayland-0)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(display_failure_message(c.display, c.wayland), c.expected);
    }
}

TEST(Startup, WithoutADisplayTheProgramSaysWhatIsMissingAndExitsWithStatus1) {
    test::ScratchDir dir;
    const struct {
        const char* name;
        std::vector<std::string> display_variables;
        std::string expected;  // the first line
    } cases[] = {
        {"no display at all",
         {},
         "Quillframe needs a graphical session, but neither DISPLAY nor WAYLAND_DISPLAY is set.\n"},
        {"a display that is not there", {"DISPLAY=:987"}, "Quillframe could not open the display (DISPLAY=:987).\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The child gets these entries and nothing else, so a DISPLAY of the session running the
        // tests cannot leak in. Home and runtime directory point to the scratch directory, and the
        // memory backend keeps GSettings away from the user's stored settings.
        std::vector<std::string> environment{"PATH=/usr/bin:/bin", "HOME=" + dir.path().string(),
                                             "XDG_RUNTIME_DIR=" + dir.path().string(), "GSETTINGS_BACKEND=memory"};
        environment.insert(environment.end(), c.display_variables.begin(), c.display_variables.end());

        const ProgramRun run = run_program({}, environment);

        // A crash is checked apart from the exit status, so that the failure text can name the
        // signal.
        EXPECT_FALSE(WIFSIGNALED(run.status)) << "ended by signal " << WTERMSIG(run.status);
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1);
        // The sentence comes first; the exit clean-up may add its own "quillframe: " diagnostics.
        const auto first_line_end = run.error_output.find('\n');
        ASSERT_NE(first_line_end, std::string::npos) << run.error_output;
        EXPECT_EQ(run.error_output.substr(0, first_line_end + 1), c.expected);
        std::istringstream rest(run.error_output.substr(first_line_end + 1));
        // Every further line must carry the program's own prefix, so a stray warning from a
        // library fails the test.
        for (std::string line; std::getline(rest, line);) EXPECT_EQ(line.rfind("quillframe: ", 0), 0U) << line;
        EXPECT_FALSE(std::filesystem::exists(dir / "quillframe.instance.lock")) << "the lock is released";
    }
}

}  // namespace
}  // namespace quillframe
