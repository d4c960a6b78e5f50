/*
 * Turns errno values into text through the standard library's generic error category.
 */
#include "util/errno_text.h"

#include <system_error>

namespace quillframe {

std::string errno_text(int code) {
    return std::generic_category().message(code);
}

Error errno_failure(int code) {
    return fail(errno_text(code));
}

}  // namespace quillframe
