// Sets the desktop-like benchmark picture as the root window background of $DISPLAY (start the
// server with -noreset so it stays after this program exits).
#include "desktop_scene.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const auto width = static_cast<unsigned>(DisplayWidth(display, screen));
    const auto height = static_cast<unsigned>(DisplayHeight(display, screen));
    if (DefaultDepth(display, screen) != 24) {
        std::fprintf(stderr, "expects a 24-bit screen\n");
        return 1;
    }
    const quillframe::RgbaImage scene = quillframe::bench::render_desktop_scene(width, height);
    auto* data = static_cast<char*>(std::malloc(std::size_t{width} * height * 4));
    for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
        // The scene holds R, G, B, A but the X image takes B, G, R, padding, so red and blue trade
        // places: pixel 1 fills bytes 4, 5, 6 from scene bytes 6, 5, 4.
        data[i * 4] = static_cast<char>(scene.pixels[i * 4 + 2]);
        data[i * 4 + 1] = static_cast<char>(scene.pixels[i * 4 + 1]);
        data[i * 4 + 2] = static_cast<char>(scene.pixels[i * 4]);
        data[i * 4 + 3] = 0;
    }
    // The image takes over `data`, which must come from malloc because XDestroyImage frees it.
    XImage* image = XCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, 0, data, width, height, 32, 0);
    const Window root = DefaultRootWindow(display);
    const Pixmap pixmap = XCreatePixmap(display, root, width, height, 24);
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, width, height);
    XSetWindowBackgroundPixmap(display, root, pixmap);
    // Setting a background does not repaint the window; clearing it does.
    XClearWindow(display, root);
    XFreeGC(display, gc);
    // The server keeps the pixmap's contents for as long as the root window uses them, so our
    // handle can go now.
    XFreePixmap(display, pixmap);
    XDestroyImage(image);
    // Closing also sends the requests still queued in the client.
    XCloseDisplay(display);
    return 0;
}
