#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <cstdint>
#include <vector>

namespace quillframe {

/// One image of an icon as StatusNotifierItem hosts read it: ARGB32 pixels in network byte order,
/// row after row without padding.
struct IconPixmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> argb;
};

/// The pixels of an 8-bit RGB or RGBA image in that layout; an RGB image is opaque.
IconPixmap icon_pixmap(GdkPixbuf* image);

/// The `a(iiay)` value of the IconPixmap property, a floating reference.
GVariant* icon_pixmap_variant(const std::vector<IconPixmap>& pixmaps);

}  // namespace quillframe
