/*
 * Copies the message out before freeing the GError that owns it.
 */
#include "util/glib_error.h"

namespace quillframe {

std::string take_error_message(GError* error, std::string_view fallback) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : std::string(fallback);
    if (error != nullptr) g_error_free(error);
    return text;
}

}  // namespace quillframe
