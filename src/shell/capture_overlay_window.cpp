/*
 * Opens, places and closes the one window that covers the desktop during a region capture.
 * Physical desktop bounds become logical pixels and are checked against the root window before a
 * leftover overlay is replaced. A picture that fits exactly is made the window's background before
 * the window is shown, and a one-shot timer presents the window again afterwards. The window is
 * looked up by its label in the window manager, which must outlive that timer.
 */
#include "shell/capture_overlay_window.h"

#include "shell/backdrop_pixmap.h"
#include "shell/window_services.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

namespace quillframe {

namespace {

constexpr guint kRefocusDelayMs = 50;

// Rounds to the nearest whole pixel, halves away from zero: 1367 at scale 2 gives 683.5, so 684.
int logical(double physical, int scale) {
    return static_cast<int>(std::lround(physical / scale));
}

/// Focuses the overlay window again, if it is still the one that was opened.
void refocus_later(WindowManager& windows, GtkWindow* opened) {
    struct Refocus {
        WindowManager* windows;
        GtkWindow* window;
    };
    // The reference keeps the address from being reused, so the pointer comparison in the timer
    // cannot mistake a newer window for this one.
    g_object_ref(opened);
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, kRefocusDelayMs,
        +[](gpointer data) -> gboolean {
            const auto* refocus = static_cast<Refocus*>(data);
            AppWindow* now = refocus->windows->find(kCaptureOverlayLabel);
            // A closed, replaced or hidden overlay is left alone; presenting a hidden one would
            // show it again.
            if (now != nullptr && now->window == refocus->window && gtk_widget_get_visible(GTK_WIDGET(now->window))) {
                gtk_window_present(now->window);
            }
            return G_SOURCE_REMOVE;
        },
        new Refocus{&windows, opened},
        +[](gpointer data) {
            // Runs when the source is removed, which follows the first tick because the callback
            // returns G_SOURCE_REMOVE.
            const auto* refocus = static_cast<Refocus*>(data);
            g_object_unref(refocus->window);
            delete refocus;
        });
}

int display_scale() {
    GdkWindow* root = gdk_get_default_root_window();
    const int scale = root != nullptr ? gdk_window_get_scale_factor(root) : 1;
    return scale > 0 ? scale : 1;
}

bool single_monitor() {
    GdkDisplay* display = gdk_display_get_default();
    return display == nullptr || gdk_display_get_n_monitors(display) < 2;
}

bool fits_on_screen(const OverlayRect& rect) {
    GdkWindow* root = gdk_get_default_root_window();
    if (root == nullptr) return false;
    // GDK reports the root window's size in logical pixels, the same unit as the rectangle.
    return check_window_size(rect.width, rect.height, gdk_window_get_width(root), gdk_window_get_height(root)).ok();
}

/// Whether `backdrop` fills the window of `rect` exactly, one picture pixel to one screen pixel.
bool covers_pixel_for_pixel(const OverlayRect& rect, int scale, const BackdropImage& backdrop) {
    // The scale is tested as well because equal numbers are not enough: at scale 2 a rectangle
    // 1920 wide spans 3840 screen pixels, twice a picture of 1920.
    return scale == 1 && static_cast<std::uint32_t>(rect.width) == backdrop.width &&
           static_cast<std::uint32_t>(rect.height) == backdrop.height;
}

/// The X server paints the picture as soon as the window is mapped, before GTK draws the window's
/// first frame (which waits for the page's view). Without it the window shows what the server had
/// on screen until that frame.
void show_on_map(GtkWindow* window, const BackdropImage& backdrop) {
    // Realizing creates the GDK window without mapping it, so the background can be set before
    // anything appears. A failure is only logged, and the overlay opens without it.
    gtk_widget_realize(GTK_WIDGET(window));
    auto shown = show_backdrop_as_background(gtk_widget_get_window(GTK_WIDGET(window)), backdrop);
    if (!shown.ok()) g_debug("overlay: the picture is not the window's background: %s", shown.error().c_str());
}

}  // namespace

WindowOptions capture_overlay_options() {
    WindowOptions options;
    options.label = kCaptureOverlayLabel;
    options.page = kCaptureOverlayPage;
    options.title = "Quillframe Capture";
    options.decorations = false;
    options.transparent = false;
    options.always_on_top = true;
    options.skip_taskbar = true;
    options.resizable = false;
    options.visible = false;
    options.focus = true;
    options.fullscreen = false;
    return options;
}

OverlayRect logical_overlay_rect(const VirtualDesktopBounds& desktop, int scale) {
    const int divisor = scale > 0 ? scale : 1;
    // Sizes are kept to at least 1, since a width of 1 at scale 3 would round to 0. The origin may
    // be negative: x = -1920 at scale 2 becomes -960.
    return OverlayRect{logical(desktop.x, divisor), logical(desktop.y, divisor),
                       std::max(1, logical(desktop.width, divisor)), std::max(1, logical(desktop.height, divisor))};
}

bool open_capture_overlay(WindowManager& windows, const VirtualDesktopBounds& desktop, const BackdropImage* backdrop) {
    const int scale = display_scale();
    const OverlayRect rect = logical_overlay_rect(desktop, scale);
    if (!fits_on_screen(rect)) return false;
    // The label then belongs to the new window alone, and a refocus still pending for the old one
    // does nothing.
    if (windows.find(kCaptureOverlayLabel) != nullptr) windows.destroy(kCaptureOverlayLabel);
    WindowOptions options = capture_overlay_options();
    options.x = rect.x;
    options.y = rect.y;
    options.width = rect.width;
    options.height = rect.height;
    auto created = windows.create(options);
    if (!created.ok()) return false;
    GtkWindow* window = created.value()->window;
    // Has to come before the window is shown, as the server paints the background on mapping.
    if (backdrop != nullptr && covers_pixel_for_pixel(rect, scale, *backdrop)) show_on_map(window, *backdrop);
    gtk_window_resize(window, rect.width, rect.height);
    gtk_window_move(window, rect.x, rect.y);
    gtk_window_set_keep_above(window, TRUE);
    // A full-screen window normally fills just one monitor, so with several the size and position
    // set above have to do the covering.
    if (single_monitor()) gtk_window_fullscreen(window);
    gtk_widget_show(GTK_WIDGET(window));
    gtk_window_present(window);
    refocus_later(windows, window);
    return true;
}

void close_capture_overlay(WindowManager& windows) {
    windows.request_close(kCaptureOverlayLabel);
}

}  // namespace quillframe
