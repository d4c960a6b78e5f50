/*
 * Builds per-user directories by adding the same application id to a base folder, without creating
 * anything on disk. Two lookups take the base from GLib, while the optional one reads the
 * environment itself and so needs no GLib state.
 */
#include "storage/app_paths.h"

#include "util/env.h"

#include <glib.h>

namespace quillframe {

Result<std::filesystem::path> app_data_dir() {
    const char* base = g_get_user_data_dir();
    if (base == nullptr || base[0] == '\0') return fail("Could not resolve the application data directory");
    return std::filesystem::path(base) / kAppIdentifier;
}

std::optional<std::filesystem::path> quillframe_app_data_dir() {
    // An empty variable counts as unset; XDG_DATA_HOME=/data gives
    // /data/org.quillframe.Quillframe.
    if (auto data_home = env_utf8("XDG_DATA_HOME"); data_home.has_value() && !data_home->empty()) {
        return std::filesystem::path(*data_home) / kAppIdentifier;
    }
    auto home = env_utf8("HOME");
    if (!home.has_value() || home->empty()) return std::nullopt;
    return std::filesystem::path(*home) / ".local/share" / kAppIdentifier;
}

std::filesystem::path app_cache_dir() {
    return std::filesystem::path(g_get_user_cache_dir()) / kAppIdentifier;
}

}  // namespace quillframe
