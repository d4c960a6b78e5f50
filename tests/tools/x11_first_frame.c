/* Helper for the overlay end-to-end tests: what the screen shows at a few points when a window
 * with a given title is mapped, and every colour those points take after that (the window's first
 * frame and the ones that follow), until 3 s after the first change (or after the map, when the
 * screen already showed the window's picture then and nothing changes).
 * Usage: x11-first-frame TITLE TIMEOUT_MS X,Y [X,Y ...]
 * Prints "ready" once it watches the screen, then, once the window is mapped, one line per point:
 *   X Y R,G,B [R,G,B ...]   (at the map, then each new colour in the order seen)
 * Exits 0 once the window was mapped and watched, 1 when none was mapped before the timeout, 2 on
 * bad arguments. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kMaxPoints = 32, kMaxColours = 64, kSettleMs = 3000 };

typedef struct {
    int x;
    int y;
    unsigned long seen[kMaxColours]; /* seen[0] at the map, then each change */
    int count;
} Point;

static double now_ms(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec * 1e3 + (double)now.tv_nsec / 1e6;
}

static int ignore_errors(Display* display, XErrorEvent* event) {
    (void)display;
    (void)event;
    return 0;
}

static int has_title(Display* display, Window window, const char* title) {
    const Atom properties[] = {XInternAtom(display, "_NET_WM_NAME", False), XA_WM_NAME};
    for (size_t i = 0; i < sizeof properties / sizeof properties[0]; i++) {
        XTextProperty text;
        if (!XGetTextProperty(display, window, &text, properties[i]) || text.value == NULL) continue;
        const int same = text.nitems == strlen(title) && memcmp(text.value, title, text.nitems) == 0;
        XFree(text.value);
        if (same) return 1;
    }
    return 0;
}

static unsigned long pixel_at(Display* display, int x, int y) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == NULL) return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffffUL;
    XDestroyImage(image);
    return pixel;
}

static void print_rgb(unsigned long pixel) {
    printf("%lu,%lu,%lu", (pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
}

static int wait_for_map(Display* display, const char* title, double deadline) {
    struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    while (now_ms() < deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && has_title(display, event.xmap.window, title)) return 1;
        }
        poll(&connection, 1, 5);
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 4 || argc - 3 > kMaxPoints) return 2;
    const char* title = argv[1];
    const double timeout_ms = atof(argv[2]);
    Point points[kMaxPoints];
    const int count = argc - 3;
    for (int i = 0; i < count; i++) {
        if (sscanf(argv[i + 3], "%d,%d", &points[i].x, &points[i].y) != 2) return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "x11-first-frame: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignore_errors);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    printf("ready\n");
    fflush(stdout);

    const double deadline = now_ms() + timeout_ms;
    if (!wait_for_map(display, title, deadline)) {
        fprintf(stderr, "x11-first-frame: no window titled \"%s\" was mapped\n", title);
        return 1;
    }
    for (int i = 0; i < count; i++) {
        points[i].seen[0] = pixel_at(display, points[i].x, points[i].y);
        points[i].count = 1;
    }
    /* Every point is watched until 3 s after the first change anywhere: a frame may reach the
     * screen in pieces, and the frames after the first one count too. A window whose picture the
     * X server painted at the map may never change: it is watched for 3 s after the map. */
    int changed = 0;
    double settle_deadline = now_ms() + kSettleMs < deadline ? now_ms() + kSettleMs : deadline;
    while (now_ms() < settle_deadline) {
        for (int i = 0; i < count; i++) {
            Point* point = &points[i];
            const unsigned long now = pixel_at(display, point->x, point->y);
            if (now == point->seen[point->count - 1] || point->count == kMaxColours) continue;
            point->seen[point->count++] = now;
            if (changed++ == 0) settle_deadline = now_ms() + kSettleMs < deadline ? now_ms() + kSettleMs : deadline;
        }
    }
    for (int i = 0; i < count; i++) {
        printf("%d %d", points[i].x, points[i].y);
        for (int k = 0; k < points[i].count; k++) {
            printf(" ");
            print_rgb(points[i].seen[k]);
        }
        printf("\n");
    }
    XCloseDisplay(display);
    return 0;
}
