#pragma once

#include <optional>
#include <string>

namespace quillframe {

/// The value of an environment variable; a value that is not valid UTF-8 counts as unset.
std::optional<std::string> env_utf8(const char* name);

/// True when the variable exists, whatever its bytes (empty and non-UTF-8 included).
bool env_present(const char* name);

/// True when the variable exists and holds at least one byte.
bool env_non_empty(const char* name);

}  // namespace quillframe
