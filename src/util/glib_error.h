#pragma once

#include <glib.h>

#include <string>
#include <string_view>

namespace quillframe {

/// Frees `error` and returns its message; `fallback` when there is no error or it has no message.
std::string take_error_message(GError* error, std::string_view fallback = "unknown error");

}  // namespace quillframe
