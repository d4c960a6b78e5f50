#pragma once

#include "util/result.h"

#include <string>
#include <string_view>

namespace quillframe {

/// The capture binding used when none is given: Ctrl+Shift+4 in GNOME's accelerator syntax.
inline constexpr const char* kDefaultGnomeCaptureBinding = "<Primary><Shift>4";

/// Checks a GNOME accelerator ("<Primary><Shift>4") and returns it trimmed: not empty, at most 64
/// characters, only ASCII letters, digits, '+', '<', '>' and '_'.
Result<std::string> validate_gnome_accel(std::string_view binding);

/// The trimmed binding, or the default one when it is blank.
std::string binding_or_default(std::string_view binding);

}  // namespace quillframe
