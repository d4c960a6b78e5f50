/*
 * Turns the launch arguments into one LaunchRequest, or an error that quotes the offending text.
 * The loop sets the help flag and the delay on the request directly, but keeps --show and
 * --capture in two local flags. Those are compared and turned into an action only after the last
 * argument, so the order of options does not matter.
 */
#include "shell/command_line.h"

#include <charconv>
#include <optional>

namespace quillframe {

namespace {

std::optional<unsigned> parse_delay(std::string_view text) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    unsigned seconds = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // from_chars stops at the first non-digit, so "5s" fails the end check; a number too large for
    // unsigned fails through ec.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // 0 is refused because a delay_seconds of 0 already means an immediate start; 3600 passes and
    // 3601 does not.
    if (seconds < 1 || seconds > kMaxCaptureDelaySeconds) return std::nullopt;
    return seconds;
}

Error bad_delay(std::string_view text) {
    return fail("--delay needs a whole number of seconds from 1 to " + std::to_string(kMaxCaptureDelaySeconds) +
                ", not '" + std::string(text) + "'");
}

}  // namespace

Result<LaunchRequest> parse_command_line(std::span<const std::string_view> args) {
    LaunchRequest request;
    bool show = false;
    bool capture = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "-h" || arg == "--help") {
            // Reading goes on after help, so a bad option later in the line is still an error.
            request.help = true;
        } else if (arg == "--show") {
            show = true;
        } else if (arg == "--capture") {
            capture = true;
        } else if (arg == "--delay" || arg.starts_with("--delay=")) {
            std::string_view value;
            if (arg == "--delay") {
                if (i + 1 == args.size()) return fail("--delay needs a number of seconds");
                // The next argument is taken whatever it looks like: "--delay --show" is a bad
                // delay, not a show request. The increment keeps the loop from reading the value
                // again as an option.
                value = args[++i];
            } else {
                value = arg.substr(std::string_view("--delay=").size());
            }
            auto seconds = parse_delay(value);
            if (!seconds.has_value()) return bad_delay(value);
            capture = true;
            request.delay_seconds = *seconds;
        } else if (arg.starts_with("-")) {
            return fail("unknown option '" + std::string(arg) + "'");
        } else {
            return fail("unexpected argument '" + std::string(arg) + "'");
        }
    }
    if (show && capture) return fail("--show cannot be combined with --capture or --delay");
    if (capture) request.action = LaunchAction::Capture;
    if (show) request.action = LaunchAction::Show;
    return request;
}

std::string usage_text() {
    return "Usage: quillframe [--show | --capture | --delay SECONDS]\n"
           "\n"
           "Starts Quillframe, or, when it already runs for this user, asks the running instance:\n"
           "  --show           bring its main window forward (what a plain second launch does too)\n"
           "  --capture        start a capture\n"
           "  --delay SECONDS  start a capture after SECONDS seconds (1 to 3600)\n"
           "  -h, --help       print this help and exit\n";
}

}  // namespace quillframe
