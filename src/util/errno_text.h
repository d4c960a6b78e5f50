#pragma once

#include "util/result.h"

#include <string>

namespace quillframe {

/// The system's sentence for an errno value ("No space left on device"). Unlike strerror it is
/// safe on any thread.
std::string errno_text(int code);

/// A failure whose text is `errno_text(code)`.
Error errno_failure(int code);

}  // namespace quillframe
