/* Sends WM_DELETE_WINDOW to every top-level window whose title matches, as a window
 * manager's close button does. Usage: x11-close-window TITLE */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <string.h>

/* Compares the whole WM_NAME string, case included, so "Edit" does not match "Editor". A window
   with no name counts as no match. */
static int title_matches(Display* display, Window window, const char* title) {
    char* name = NULL;
    int matches = 0;
    if (XFetchName(display, window, &name) && name != NULL) {
        matches = strcmp(name, title) == 0;
        XFree(name);
    }
    return matches;
}

static void send_delete(Display* display, Window window) {
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    /* Format 32 makes Xlib read the data as an array of longs, even where a long is 64 bits, hence
       data.l and the cast below. */
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    /* With an empty event mask the server delivers the event to the client that created the
       window, whatever events that client selected. */
    XSendEvent(display, window, False, NoEventMask, &event);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s TITLE\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "cannot open display\n");
        return 2;
    }
    Window root_return, parent_return, *children = NULL;
    unsigned int count = 0;
    int sent = 0;
    /* Lists only direct children of the root, not windows nested deeper. */
    XQueryTree(display, DefaultRootWindow(display), &root_return, &parent_return, &children, &count);
    for (unsigned int i = 0; i < count; ++i) {
        if (title_matches(display, children[i], argv[1])) {
            send_delete(display, children[i]);
            ++sent;
        }
    }
    if (children != NULL) XFree(children);
    XFlush(display);
    XCloseDisplay(display);
    /* Exits 0 if at least one window matched, 1 if none did; 2 is kept for bad usage or no
       display. */
    return sent > 0 ? 0 : 1;
}
