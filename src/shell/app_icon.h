#pragma once

#include "util/gobject_ptr.h"
#include "util/result.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace quillframe {

/// The pixel sizes the application icon is embedded in.
inline constexpr std::array<int, 8> kAppIconSizes{16, 22, 24, 32, 48, 64, 128, 256};

/// The icon's name, as the desktop entry and the tray look it up.
inline constexpr const char* kAppIconName = "quillframe";

/// The embedded icon decoded in every size, smallest first.
Result<std::vector<GObjectPtr<GdkPixbuf>>> load_app_icons();

/// Makes the embedded icons the default icon list of every window.
Status install_default_window_icons();

/// From a window icon list, the image the tray shows: the largest up to 128 pixels, else the smallest.
/// An empty list is the setup failure "missing default window icon".
Result<GdkPixbuf*> choose_tray_icon(const std::vector<GdkPixbuf*>& icons);

/// The private directory the tray's icon file is written to: "quillframe-icons" in the user's
/// runtime directory, or "icons" in the application's cache directory when there is none.
std::filesystem::path tray_icon_dir();

/// Writes `icon` as `<dir>/<kAppIconName>.png`, creating `dir` readable by the user only.
Status write_tray_icon_file(GdkPixbuf* icon, const std::filesystem::path& dir);

/// Writes the tray icon file into `dir` and returns `dir` as the theme path the tray host looks
/// the icon's name up in. A file that cannot be written (a full or read-only folder) is not
/// fatal: the reason goes to standard error and the path is empty, so hosts draw the icon from
/// the pixel data the tray also publishes.
std::string publish_tray_icon_file(GdkPixbuf* icon, const std::filesystem::path& dir);

}  // namespace quillframe
