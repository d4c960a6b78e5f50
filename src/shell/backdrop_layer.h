#pragma once

#include "imaging/backdrop_image.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

namespace quillframe {

/// The picture a window shows natively over its page, asked for at every paint (null: black).
using BackdropSource = std::function<std::shared_ptr<const BackdropImage>()>;

/// `view` under a native cover that paints the source's picture stretched over the whole window.
struct CoveredView {
    /// Add it to the window in place of the view.
    GtkWidget* container = nullptr;
    /// Shown until `uncover_view`: pointer and key events pass through it to the page.
    GtkWidget* cover = nullptr;
};

/// Covers `view` with the source's picture, so the window's frames show the picture from the
/// first one on, without waiting for the page. The view beneath loads and paints as usual (its
/// own frames are opaque, whatever the page's background), and is shown once its page has painted
/// what it shows over the same picture.
CoveredView cover_view_with_backdrop(WebKitWebView* view, BackdropSource source);

/// Takes the cover away, showing the page beneath it.
void uncover_view(const CoveredView& layers);

/// Leaves `toplevel`'s X window without a background, so nothing is painted before its first frame.
void keep_no_window_background(GtkWidget* toplevel);

/// Paints `backdrop` stretched over `width` × `height` of `cr`, or black when there is none.
void paint_backdrop(cairo_t* cr, const BackdropImage* backdrop, double width, double height);

}  // namespace quillframe
