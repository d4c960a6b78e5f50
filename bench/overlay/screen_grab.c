/*
 * Copies pixels and window positions from the default root window into client memory through Xlib.
 * A full-screen grab hands the caller a fresh image, while row grabs reuse one image: open
 * allocates it, takes refill it, and close releases it with its pixel buffer. A take needs an open
 * that succeeded.
 */
#include "screen_grab.h"

#include <X11/Xutil.h>
#include <stdlib.h>
#include <string.h>

XImage* screen_grab(Display* display) {
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    if (DefaultDepth(display, screen) != 24 || visual->red_mask != 0xff0000 || visual->green_mask != 0xff00 ||
        visual->blue_mask != 0xff) {
        return NULL;
    }
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, (unsigned)DisplayWidth(display, screen),
                              (unsigned)DisplayHeight(display, screen), AllPlanes, ZPixmap);
    if (image != NULL && image->bits_per_pixel != 32) {
        XDestroyImage(image);
        return NULL;
    }
    return image;
}

int row_grab_open(RowGrab* grab, Display* display, const int* rows, int count) {
    /* Leaves `image` NULL if the open fails, so a close after that does nothing. */
    memset(grab, 0, sizeof *grab);
    const int screen = DefaultScreen(display);
    const unsigned width = (unsigned)DisplayWidth(display, screen);
    /* A count of 0 or less still gets one row, so the image never has zero height. For 1920 pixels
       and 3 rows this is 1920 * 4 * 3 = 23040 bytes. */
    char* data = malloc((size_t)width * 4 * (size_t)(count > 0 ? count : 1));
    if (data == NULL) return -1;
    /* On success the image owns `data`, and XDestroyImage frees both. */
    grab->image = XCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, 0, data, width,
                               (unsigned)(count > 0 ? count : 1), 32, 0);
    if (grab->image == NULL) {
        free(data);
        return -1;
    }
    grab->display = display;
    grab->rows = rows;
    grab->count = count;
    return 0;
}

int row_grab_take(RowGrab* grab) {
    const Window root = DefaultRootWindow(grab->display);
    for (int i = 0; i < grab->count; i++) {
        /* A failure at row i leaves the rows before it new and the others from an earlier take. */
        if (XGetSubImage(grab->display, root, 0, grab->rows[i], (unsigned)grab->image->width, 1, AllPlanes, ZPixmap,
                         grab->image, 0, i) == NULL) {
            return -1;
        }
    }
    return 0;
}

void row_grab_close(RowGrab* grab) {
    if (grab->image != NULL) XDestroyImage(grab->image);
    grab->image = NULL;
}

size_t viewable_top_levels(Display* display, ScreenRect* rects, size_t capacity) {
    Window root = 0;
    Window parent = 0;
    Window* children = NULL;
    unsigned int count = 0;
    size_t found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && found < capacity; i++) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        /* The parent is the root, so x and y are screen positions; the size leaves out the window
           border. */
        rects[found++] = (ScreenRect){attributes.x, attributes.y, attributes.width, attributes.height};
    }
    if (children != NULL) XFree(children);
    return found;
}
