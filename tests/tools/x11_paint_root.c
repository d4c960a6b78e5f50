/* Helper for the end-to-end suite: sets the root window's background to a picture, so a test
 * knows exactly what the screen shows. Usage: x11-paint-root WIDTH HEIGHT FILE, where FILE holds
 * WIDTH * HEIGHT RGBA pixels row by row. Start the X server with -noreset so the picture stays
 * after this program exits. Needs a 24- or 32-bit TrueColor screen. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s WIDTH HEIGHT RGBA_FILE\n", argv[0]);
        return 2;
    }
    const unsigned width = (unsigned)strtoul(argv[1], NULL, 10);
    const unsigned height = (unsigned)strtoul(argv[2], NULL, 10);
    const size_t pixels = (size_t)width * height;
    unsigned char* rgba = malloc(pixels * 4);
    FILE* in = fopen(argv[3], "rb");
    if (rgba == NULL || in == NULL || fread(rgba, 4, pixels, in) != pixels) {
        fprintf(stderr, "cannot read %zu pixels from %s\n", pixels, argv[3]);
        return 1;
    }
    fclose(in);
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    if (depth < 24 || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) {
        fprintf(stderr, "needs a 24-bit TrueColor screen\n");
        return 1;
    }
    XImage* image = XCreateImage(display, visual, (unsigned)depth, ZPixmap, 0, NULL, width, height, 32, 0);
    image->data = malloc((size_t)image->bytes_per_line * height);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const unsigned char* p = rgba + ((size_t)y * width + x) * 4;
            XPutPixel(image, (int)x, (int)y, ((unsigned long)p[0] << 16) | ((unsigned long)p[1] << 8) | p[2]);
        }
    }
    const Window root = DefaultRootWindow(display);
    const Pixmap pixmap = XCreatePixmap(display, root, width, height, (unsigned)depth);
    GC gc = XCreateGC(display, pixmap, 0, NULL);
    XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, width, height);
    XSetWindowBackgroundPixmap(display, root, pixmap);
    XClearWindow(display, root);
    XFreeGC(display, gc);
    XFreePixmap(display, pixmap);
    XDestroyImage(image);
    XCloseDisplay(display);
    free(rgba);
    return 0;
}
