#pragma once

#include "imaging/backdrop_image.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

namespace quillframe {

/// The picture a window shows natively beneath its page, asked for at every paint (null: black).
using BackdropSource = std::function<std::shared_ptr<const BackdropImage>()>;

/// A container showing `view` with a transparent background over a native layer that paints the
/// source's picture stretched over the whole window, so the window's first frame shows the
/// picture before the page has painted at all. Add the container to the window in place of the view.
GtkWidget* layer_view_over_backdrop(WebKitWebView* view, BackdropSource source);

/// Leaves `toplevel`'s X window without a background, so nothing is painted before its first frame.
void keep_no_window_background(GtkWidget* toplevel);

/// Paints `backdrop` stretched over `width` × `height` of `cr`, or black when there is none.
void paint_backdrop(cairo_t* cr, const BackdropImage* backdrop, double width, double height);

}  // namespace quillframe
