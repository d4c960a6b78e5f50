#pragma once

#include "imaging/backdrop_image.h"
#include "util/result.h"

#include <gdk/gdk.h>

namespace quillframe {

/// Has the X server itself show `backdrop` in `window`, pixel for pixel from the window's origin: the
/// picture goes into a pixmap on the server that becomes the window's background, so the server
/// paints it wherever the window is exposed, from the moment it is mapped, before the toolkit has
/// drawn anything. The pixmap lives as long as the window keeps that background (it is freed when
/// the window is destroyed). Answers the pixmap's X id; fails, leaving the window as it was, when
/// the window is not an unscaled X11 one or its visual does not take the picture's pixels.
Result<unsigned long> show_backdrop_as_background(GdkWindow* window, const BackdropImage& backdrop);

/// The picture `window` shows as its background through `show_backdrop_as_background`, for
/// painting it again on the server without uploading it; null when it shows none.
cairo_pattern_t* backdrop_background(GdkWindow* window);

}  // namespace quillframe
