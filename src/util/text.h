#pragma once

#include <string>
#include <string_view>

namespace quillframe {

/// White space as the C locale knows it: space, tab, line feed, carriage return, form feed and
/// vertical tab.
inline constexpr std::string_view kAsciiWhitespace = " \t\r\n\f\v";

/// `text` with A–Z turned into a–z; every other byte, UTF-8 included, as it stands.
std::string ascii_lower(std::string_view text);

/// The part of `text` without the leading and trailing bytes found in `whitespace`.
std::string_view trim(std::string_view text, std::string_view whitespace = kAsciiWhitespace);

}  // namespace quillframe
