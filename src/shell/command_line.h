#pragma once

#include "util/result.h"

#include <span>
#include <string>
#include <string_view>

namespace quillframe {

/// What a launch asks of Quillframe: nothing in particular (start, or show the running
/// instance's window), show the main window, or start a capture, at once or after a delay.
enum class LaunchAction { None, Show, Capture };

struct LaunchRequest {
    LaunchAction action = LaunchAction::None;
    unsigned delay_seconds = 0;  // with Capture: 0 starts at once
    bool help = false;
};

inline constexpr unsigned kMaxCaptureDelaySeconds = 3600;

/// Reads the options after the program name: --show, --capture, --delay SECONDS (also
/// --delay=SECONDS; implies --capture), -h/--help. Anything else is an error naming it.
Result<LaunchRequest> parse_command_line(std::span<const std::string_view> args);

/// The usage text printed for --help and after a bad option.
std::string usage_text();

}  // namespace quillframe
