/*
 * Checks how a command line becomes a launch request, what the usage text lists, and how a queue
 * of actions waits for a ready signal. The parser cases pass every result, accepted or refused,
 * through one function that turns it into a string, so a single table covers both outcomes. The
 * queue test shares no state with the parser tests.
 */
#include "shell/command_line.h"

#include "shell/deferred_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quillframe {
namespace {

// Flattens a parse result to one comparable string. The error case returns first, so value() is
// only read from a result that holds one.
std::string describe(const Result<LaunchRequest>& parsed) {
    if (!parsed.ok()) return "error: " + parsed.error();
    const LaunchRequest& request = parsed.value();
    // Whatever is neither None nor Show reads as "capture", so a further action would need its own
    // branch here to be told apart.
    std::string text = request.action == LaunchAction::None   ? "none"
                       : request.action == LaunchAction::Show ? "show"
                                                              : "capture";
    // Zero can stand for "no delay" because the parser refuses `--delay 0`.
    if (request.delay_seconds > 0) text += " after " + std::to_string(request.delay_seconds) + " s";
    if (request.help) text += " + help";
    return text;
}

TEST(CommandLine, ReadsTheThreeRequestsAndRefusesAnythingElseByName) {
    // A delay alone implies a capture, and option order does not matter. Both ends of the range
    // are probed: 3600 passes while 0 and 3601 fail. A bare `--delay` lacks its value, but
    // `--delay=` has an empty one and gets the range error, as does a number too long for an
    // integer.
    const struct {
        std::vector<std::string_view> args;
        const char* expected;
    } cases[] = {
        {{}, "none"},
        {{"--show"}, "show"},
        {{"--capture"}, "capture"},
        {{"--delay", "5"}, "capture after 5 s"},
        {{"--delay=3600"}, "capture after 3600 s"},
        {{"--capture", "--delay", "2"}, "capture after 2 s"},
        {{"--delay", "2", "--capture"}, "capture after 2 s"},
        {{"--help"}, "none + help"},
        {{"-h", "--capture"}, "capture + help"},
        {{"--shot"}, "error: unknown option '--shot'"},
        {{"-c"}, "error: unknown option '-c'"},
        {{"capture"}, "error: unexpected argument 'capture'"},
        {{"--show", "--capture"}, "error: --show cannot be combined with --capture or --delay"},
        {{"--delay", "3", "--show"}, "error: --show cannot be combined with --capture or --delay"},
        {{"--delay"}, "error: --delay needs a number of seconds"},
        {{"--delay", "0"}, "error: --delay needs a whole number of seconds from 1 to 3600, not '0'"},
        {{"--delay", "3601"}, "error: --delay needs a whole number of seconds from 1 to 3600, not '3601'"},
        {{"--delay", "-1"}, "error: --delay needs a whole number of seconds from 1 to 3600, not '-1'"},
        {{"--delay", "2.5"}, "error: --delay needs a whole number of seconds from 1 to 3600, not '2.5'"},
        {{"--delay="}, "error: --delay needs a whole number of seconds from 1 to 3600, not ''"},
        {{"--delay", "99999999999999999999"},
         "error: --delay needs a whole number of seconds from 1 to 3600, not '99999999999999999999'"},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (auto arg : c.args) joined += std::string(arg) + " ";
        SCOPED_TRACE(joined);
        EXPECT_EQ(describe(parse_command_line(c.args)), c.expected);
    }
}

TEST(CommandLine, TheUsageNamesEveryOption) {
    const std::string usage = usage_text();
    EXPECT_TRUE(usage.starts_with("Usage: quillframe [--show | --capture | --delay SECONDS]\n"));
    for (const char* option : {"--show", "--capture", "--delay SECONDS", "-h, --help"}) {
        // The two leading spaces tie the match to an indented entry of the option list; the
        // synopsis line, which has a bracket or a single space before each option, cannot satisfy
        // it.
        EXPECT_NE(usage.find(std::string("  ") + option), std::string::npos) << option;
    }
}

TEST(DeferredActions, HoldsActionsInOrderUntilThePageIsReadyThenRunsThemAtOnce) {
    DeferredActions actions;
    std::vector<int> ran;
    actions.run_or_defer([&] { ran.push_back(1); });
    actions.run_or_defer([&] { ran.push_back(2); });
    EXPECT_TRUE(ran.empty());

    actions.mark_ready();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    actions.mark_ready();
    EXPECT_EQ(ran, (std::vector<int>{1, 2})) << "a second ready runs nothing again";

    // Once ready, an action runs inside the call itself, with no further mark_ready.
    actions.run_or_defer([&] { ran.push_back(3); });
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace quillframe
