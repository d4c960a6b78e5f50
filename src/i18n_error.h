#pragma once

#include <string>
#include <string_view>

namespace quillframe {

/// Encodes a catalogue key with one parameter as compact JSON: {"key":…,"params":{name:value}}.
std::string err_with(std::string_view key, std::string_view name, std::string_view value);

/// The same with two parameters, kept in the order given.
std::string err_with2(std::string_view key, std::string_view name1, std::string_view value1, std::string_view name2,
                      std::string_view value2);

}  // namespace quillframe
