#include "storage/app_paths.h"

#include <glib.h>

namespace quillframe {

Result<std::filesystem::path> app_data_dir() {
    const char* base = g_get_user_data_dir();
    if (base == nullptr || base[0] == '\0') return fail("Could not resolve the application data directory");
    return std::filesystem::path(base) / kAppIdentifier;
}

std::filesystem::path app_cache_dir() {
    return std::filesystem::path(g_get_user_cache_dir()) / kAppIdentifier;
}

}  // namespace quillframe
