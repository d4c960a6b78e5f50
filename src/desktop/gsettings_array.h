#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillframe {

/// The text gsettings prints for an empty string array.
inline constexpr const char* kEmptyGSettingsArray = "@as []";

/// Reads gsettings' text of a string array: "", "[]" and "@as []" are empty; otherwise one pair of
/// brackets is removed, the rest split at commas, each item trimmed and stripped of one matching
/// pair of single or double quotes; empty items are dropped.
std::vector<std::string> parse_gsettings_string_array(std::string_view text);

/// "@as []" for no items, else "['a', 'b']".
std::string format_gsettings_string_array(const std::vector<std::string>& items);

}  // namespace quillframe
