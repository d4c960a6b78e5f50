#pragma once

#include "imaging/rgba_image.h"
#include "util/result.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quillframe {

/// Where a portal screenshot may live, and where files are temporary and deleted after reading.
struct PortalRoots {
    std::vector<std::filesystem::path> allowed;
    std::vector<std::filesystem::path> temporary;
};

/// Roots from the environment: the temporary directory, $XDG_RUNTIME_DIR, the pictures folder
/// (xdg-user-dir PICTURES), the localised Pictures folders, .cache and .local/share in $HOME,
/// $XDG_CACHE_HOME and $XDG_DATA_HOME. Unset, empty and relative values are skipped, and so is
/// an xdg-user-dir answer that is just $HOME (what it prints when no pictures folder is set).
PortalRoots portal_roots();

/// True when `path`, with every link and ".." resolved, lies inside `root` (resolved the same
/// way), compared component by component. A path or root that does not resolve never matches.
bool path_is_under_root(const std::filesystem::path& path, const std::filesystem::path& root);

/// Reads the portal's image from a local file URI inside the allowed roots and deletes it when
/// it lies in a temporary root. Every failure is "wayland_screenshot_failed", with the reason
/// on standard error.
Result<RgbaImage> load_rgba_from_file_uri(const std::string& uri, const PortalRoots& roots);
Result<RgbaImage> load_rgba_from_file_uri(const std::string& uri);

}  // namespace quillframe
