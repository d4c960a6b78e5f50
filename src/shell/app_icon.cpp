/*
 * Supplies the application icon from the resources built into the program, to GTK's windows and to
 * the tray. Loading is all or nothing: each embedded size must be found, decode and measure what
 * its path says. For the tray, one image is picked from a list and written as a PNG into a private
 * directory, where a failure to write costs only the file and not the start of the app.
 */
#include "shell/app_icon.h"

#include "storage/app_paths.h"
#include "util/env.h"
#include "util/errno_text.h"
#include "util/glib_error.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cerrno>
#include <cstdio>
#include <string>

extern "C" GResource* quillframe_icons_get_resource(void);

namespace quillframe {

namespace {

constexpr int kLargestTrayIcon = 128;

// A size of 48 gives /org/quillframe/icons/hicolor/48x48/apps/quillframe.png.
std::string icon_resource_path(int size) {
    const std::string edge = std::to_string(size);
    return "/org/quillframe/icons/hicolor/" + edge + "x" + edge + "/apps/" + kAppIconName + ".png";
}

Result<GObjectPtr<GdkPixbuf>> load_icon(int size) {
    const std::string path = icon_resource_path(size);
    GError* error = nullptr;
    GBytes* bytes =
        g_resource_lookup_data(quillframe_icons_get_resource(), path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &error);
    if (bytes == nullptr) return fail("The application icon " + path + " is missing: " + take_error_message(error));
    // The stream holds its own reference to the bytes, so ours can be dropped at once.
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    GObjectPtr<GdkPixbuf> icon(gdk_pixbuf_new_from_stream(stream.get(), nullptr, &error));
    if (!icon) return fail("The application icon " + path + " cannot be decoded: " + take_error_message(error));
    // Catches an image stored under the wrong size, which would otherwise pass unnoticed into the
    // icon list.
    if (gdk_pixbuf_get_width(icon.get()) != size || gdk_pixbuf_get_height(icon.get()) != size) {
        return fail("The application icon " + path + " does not have the size its name gives");
    }
    return icon;
}

}  // namespace

Result<std::vector<GObjectPtr<GdkPixbuf>>> load_app_icons() {
    std::vector<GObjectPtr<GdkPixbuf>> icons;
    for (int size : kAppIconSizes) {
        auto icon = load_icon(size);
        // One bad size fails the whole load, so callers get a complete list or none.
        if (!icon.ok()) return fail(icon.error());
        icons.push_back(std::move(icon).value());
    }
    return icons;
}

Status install_default_window_icons() {
    auto icons = load_app_icons();
    if (!icons.ok()) return fail(icons.error());
    GList* list = nullptr;
    // The list only borrows the images; `icons` keeps them alive until GTK has taken its
    // references.
    for (const auto& icon : icons.value()) list = g_list_append(list, icon.get());
    // GTK takes its own references; the list itself stays ours.
    gtk_window_set_default_icon_list(list);
    g_list_free(list);
    return Unit{};
}

// Widths 16, 48, 128 and 256 give 128; 256 and 512 alone give 256. Null entries are skipped, so a
// list of nothing but nulls fails like an empty one. The result is borrowed from `icons` and
// carries no reference of its own.
Result<GdkPixbuf*> choose_tray_icon(const std::vector<GdkPixbuf*>& icons) {
    GdkPixbuf* best_fitting = nullptr;
    GdkPixbuf* smallest = nullptr;
    for (GdkPixbuf* icon : icons) {
        if (icon == nullptr) continue;
        const int size = gdk_pixbuf_get_width(icon);
        if (size <= kLargestTrayIcon && (best_fitting == nullptr || size > gdk_pixbuf_get_width(best_fitting))) {
            best_fitting = icon;
        }
        if (smallest == nullptr || size < gdk_pixbuf_get_width(smallest)) smallest = icon;
    }
    if (best_fitting != nullptr) return best_fitting;
    if (smallest != nullptr) return smallest;
    return fail("missing default window icon");
}

std::filesystem::path tray_icon_dir() {
    auto runtime = env_utf8("XDG_RUNTIME_DIR");
    // A relative path, or an empty one, counts as no runtime directory, since it would depend on
    // the current working directory.
    if (runtime.has_value() && std::filesystem::path(*runtime).is_absolute()) {
        return std::filesystem::path(*runtime) / "quillframe-icons";
    }
    return app_cache_dir() / "icons";
}

Status write_tray_icon_file(GdkPixbuf* icon, const std::filesystem::path& dir) {
    // The mode applies to directories created here; one that already exists keeps its own
    // permissions.
    if (g_mkdir_with_parents(dir.c_str(), 0700) != 0) {
        return fail("Could not create the tray icon directory " + dir.string() + ": " + errno_text(errno));
    }
    gchar* png = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    // The last null ends the list of encoder options, which is empty here.
    if (gdk_pixbuf_save_to_buffer(icon, &png, &length, "png", &error, nullptr) == FALSE) {
        return fail("Could not encode the tray icon: " + take_error_message(error));
    }
    const std::filesystem::path file = dir / (std::string(kAppIconName) + ".png");
    // The contents go to a temporary file that then replaces the old one, so a tray host reading
    // meanwhile sees the old icon or the new one, not half of either.
    const gboolean written = g_file_set_contents_full(file.c_str(), png, static_cast<gssize>(length),
                                                      G_FILE_SET_CONTENTS_CONSISTENT, 0600, &error);
    // Freed before the result is checked, so a failed write does not leak the encoded image.
    g_free(png);
    if (written == FALSE)
        return fail("Could not write the tray icon " + file.string() + ": " + take_error_message(error));
    return Unit{};
}

std::string publish_tray_icon_file(GdkPixbuf* icon, const std::filesystem::path& dir) {
    auto written = write_tray_icon_file(icon, dir);
    if (written.ok()) return dir.string();
    std::fprintf(stderr, "quillframe: %s; the tray icon is shown from its built-in pixels instead\n",
                 written.error().c_str());
    return {};
}

}  // namespace quillframe
