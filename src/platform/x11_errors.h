#pragma once

#include <X11/Xlib.h>

#include <string>

namespace quillframe {

/// Collects X protocol errors raised on a capture connection instead of handing them to the
/// process-wide handler: Xlib's default one prints and exits, and GDK's aborts. Errors on every
/// other connection still reach the handler that was installed before.
void watch_x11_errors(Display* display);
void unwatch_x11_errors(Display* display);

/// The first error recorded on `display` since the last call, or 0 when there was none.
int take_x11_error(Display* display);

/// "X error <code> (<Xlib's name for it>)".
std::string describe_x11_error(Display* display, int code);

}  // namespace quillframe
