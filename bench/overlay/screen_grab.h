#ifndef QUILLFRAME_BENCH_SCREEN_GRAB_H
#define QUILLFRAME_BENCH_SCREEN_GRAB_H

#include "dimmed_match.h"

#include <X11/Xlib.h>
#include <stddef.h>
#include <stdint.h>

/* The whole screen of the default root window, taken once (32-bit pixels, bytes B, G, R, unused);
 * NULL when the grab fails or the screen is not 24-bit TrueColor in the usual layout. Free it with
 * XDestroyImage. */
XImage* screen_grab(Display* display);

/* A few whole rows of the screen, grabbed again and again: cheap enough to poll every few
 * milliseconds without loading the X server. Row i of `image` holds screen row rows[i]. */
typedef struct {
    Display* display;
    XImage* image;
    const int* rows;
    int count;
} RowGrab;

/* 0, or -1 without memory. `rows` must outlive the grab. */
int row_grab_open(RowGrab* grab, Display* display, const int* rows, int count);
int row_grab_take(RowGrab* grab);
void row_grab_close(RowGrab* grab);

/* The rectangles of the top-level windows mapped now (at most `capacity`); returns how many. */
size_t viewable_top_levels(Display* display, ScreenRect* rects, size_t capacity);

#endif
