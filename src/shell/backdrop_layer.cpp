#include "shell/backdrop_layer.h"

#include "shell/backdrop_pixmap.h"

#include <utility>

namespace quillframe {

namespace {

/// The picture the X server holds as the window's background, when it is `backdrop` as it lies
/// under `widget`: painting it is a copy on the server, with nothing uploaded.
cairo_pattern_t* held_on_server(GtkWidget* widget, const BackdropImage& backdrop) {
    GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
    int x = -1;
    int y = -1;
    if (!gtk_widget_translate_coordinates(widget, toplevel, 0, 0, &x, &y) || x != 0 || y != 0) return nullptr;
    if (gtk_widget_get_allocated_width(widget) != static_cast<int>(backdrop.width) ||
        gtk_widget_get_allocated_height(widget) != static_cast<int>(backdrop.height)) {
        return nullptr;
    }
    return backdrop_background(gtk_widget_get_window(toplevel));
}

gboolean on_draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
    const auto& source = *static_cast<BackdropSource*>(data);
    const std::shared_ptr<const BackdropImage> backdrop = source ? source() : nullptr;
    cairo_pattern_t* held = backdrop != nullptr ? held_on_server(widget, *backdrop) : nullptr;
    if (held != nullptr) {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source(cr, held);
        cairo_paint(cr);
        cairo_restore(cr);
        return TRUE;
    }
    paint_backdrop(cr, backdrop.get(), gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget));
    return TRUE;
}

/// The X window keeps no background of its own: the server never clears it to a colour before the
/// first frame is drawn, so the screen goes straight from the desktop to the backdrop.
void on_toplevel_realize(GtkWidget* widget, gpointer /*data*/) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_set_background_pattern(gtk_widget_get_window(widget), nullptr);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

}  // namespace

void keep_no_window_background(GtkWidget* toplevel) {
    gtk_widget_set_app_paintable(toplevel, TRUE);
    g_signal_connect(toplevel, "realize", G_CALLBACK(on_toplevel_realize), nullptr);
}

void paint_backdrop(cairo_t* cr, const BackdropImage* backdrop, double width, double height) {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (backdrop == nullptr || backdrop->width == 0 || backdrop->height == 0 || width <= 0 || height <= 0) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        return;
    }
    // cairo only reads the pixels: the surface borrows the buffer for this one paint.
    auto* data = const_cast<unsigned char*>(backdrop->pixels.data());  // NOLINT(cppcoreguidelines-pro-type-const-cast)
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(data, CAIRO_FORMAT_RGB24, static_cast<int>(backdrop->width),
                                            static_cast<int>(backdrop->height), static_cast<int>(backdrop->stride()));
    cairo_scale(cr, width / backdrop->width, height / backdrop->height);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_FAST);
    cairo_paint(cr);
    cairo_surface_destroy(surface);
    cairo_restore(cr);
}

CoveredView cover_view_with_backdrop(WebKitWebView* view, BackdropSource source) {
    GtkWidget* layers = gtk_overlay_new();
    GtkWidget* cover = gtk_drawing_area_new();
    auto* kept = new BackdropSource(std::move(source));
    g_signal_connect_data(
        cover, "draw", G_CALLBACK(on_draw), kept,
        +[](gpointer data, GClosure*) { delete static_cast<BackdropSource*>(data); }, GConnectFlags{});
    gtk_container_add(GTK_CONTAINER(layers), GTK_WIDGET(view));
    gtk_overlay_add_overlay(GTK_OVERLAY(layers), cover);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(layers), cover, TRUE);
    gtk_widget_show(cover);
    gtk_widget_show(layers);
    return CoveredView{layers, cover};
}

void uncover_view(const CoveredView& layers) {
    if (layers.cover != nullptr) gtk_widget_hide(layers.cover);
}

}  // namespace quillframe
