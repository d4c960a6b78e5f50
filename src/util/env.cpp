/*
 * Reads environment variables through getenv, copying the value out so that the result does not
 * depend on later changes to the environment.
 */
#include "util/env.h"

#include <glib.h>

#include <cstdlib>
#include <cstring>

namespace quillframe {

std::optional<std::string> env_utf8(const char* name) {
    const char* raw = std::getenv(name);
    // Length -1 validates up to the terminating NUL.
    if (raw == nullptr || !g_utf8_validate(raw, -1, nullptr)) return std::nullopt;
    return std::string(raw);
}

bool env_present(const char* name) {
    return std::getenv(name) != nullptr;
}

bool env_non_empty(const char* name) {
    const char* raw = std::getenv(name);
    return raw != nullptr && raw[0] != '\0';
}

}  // namespace quillframe
