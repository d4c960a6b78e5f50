#ifndef QUILLFRAME_BENCH_X11_WINDOW_H
#define QUILLFRAME_BENCH_X11_WINDOW_H

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <stdint.h>
#include <sys/types.h>

/* A viewable top-level window whose _NET_WM_PID is `pid` (and whose title is `title`, when given); 0 if none yet. */
Window find_client_window(Display* display, pid_t pid, const char* title);

/* Grabs a window's pixels through one reused shared-memory segment. */
typedef struct {
    Display* display;
    Window window;
    XShmSegmentInfo segment;
    XImage* image;
    int width;
    int height;
} WindowGrabber;

/* Installs an X error handler that lets a grab of a vanished or unmapped window fail instead of exiting. */
void x11_tolerate_errors(void);
int grabber_open(WindowGrabber* grabber, Display* display, Window window);
/* Hashes the current pixels; re-creates the segment when the window's size changed. 0 on success, -1 on failure. */
int grabber_grab(WindowGrabber* grabber, uint64_t* hash, int* uniform);
/* Writes the last grabbed pixels as a binary PPM. */
int grabber_write_ppm(const WindowGrabber* grabber, const char* path);
void grabber_close(WindowGrabber* grabber);

#endif
