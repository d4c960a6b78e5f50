#pragma once

#include "util/json.h"
#include "util/result.h"

#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace quillframe {

/// A text member of a target record; missing or null reads as "", any other type is refused.
Result<std::string> text_field(const Json& record, std::string_view name);

/// Reads each named text member into its target; the first member of the wrong type is the error.
Status read_text_fields(const Json& record, std::span<const std::pair<const char*, std::string*>> fields);

/// A boolean member; missing or null reads as false.
Result<bool> flag_field(const Json& record, std::string_view name);

/// ASCII lower case of the trimmed text, for protocol and method names.
std::string trimmed_lower(std::string_view text);

/// The text without its leading and trailing white space, as a string.
std::string trimmed(std::string_view text);

}  // namespace quillframe
