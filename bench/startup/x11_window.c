/*
 * Finds the window of a given process on an X display and copies its pixels into shared memory, to
 * be hashed or saved. A grabber starts empty: its first grab creates the image, later grabs reuse
 * it while the window keeps its size, and saving reads whatever the last grab left there. X errors
 * reach a handler that only sets a shared flag, so install it before searching or grabbing.
 */
#include "x11_window.h"

#include "frame_log.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>

static int x_error_seen = 0;

static int remember_error(Display* display, XErrorEvent* event) {
    (void)display;
    (void)event;
    x_error_seen = 1;
    return 0;
}

void x11_tolerate_errors(void) {
    XSetErrorHandler(remember_error);
}

/* Gives -1 when the property is absent or not a single 32-bit CARDINAL. The atom is looked up once
   and kept, so all calls must use the same X server. */
static long window_pid(Display* display, Window window) {
    static Atom pid_atom = None;
    if (pid_atom == None) pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = NULL;
    long pid = -1;
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data != NULL) {
        /* Xlib returns format 32 data as an array of longs, 8 bytes each on 64-bit Linux, hence
           the cast. */
        if (format == 32 && items == 1) pid = (long)*(unsigned long*)data;
    }
    if (data != NULL) XFree(data);
    return pid;
}

static int title_matches(Display* display, Window window, const char* title) {
    if (title == NULL) return 1;
    char* name = NULL;
    int same = XFetchName(display, window, &name) && name != NULL && strcmp(name, title) == 0;
    if (name != NULL) XFree(name);
    return same;
}

/* Looks only at direct children of the root, so a client that a window manager has put inside a
   frame is not found. */
Window find_client_window(Display* display, pid_t pid, const char* title) {
    Window root_return = 0;
    Window parent = 0;
    Window* children = NULL;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count)) return 0;
    /* Topmost first: the stacking order lists the bottom window first. */
    for (unsigned int i = count; i-- > 0 && found == 0;) {
        XWindowAttributes attributes;
        /* A window can vanish after the tree was listed; clearing the flag keeps an older error
           from rejecting this one. */
        x_error_seen = 0;
        if (!XGetWindowAttributes(display, children[i], &attributes) || x_error_seen) continue;
        if (attributes.map_state != IsViewable || attributes.override_redirect || attributes.class != InputOutput)
            continue;
        if (attributes.width <= 1 || attributes.height <= 1) continue;
        if (window_pid(display, children[i]) != (long)pid) continue;
        if (!title_matches(display, children[i], title)) continue;
        found = children[i];
    }
    if (children != NULL) XFree(children);
    return found;
}

/* shmdt is a separate step because destroying a shared-memory XImage frees only its structure.
   Clearing the pointer makes a second call do nothing. */
static void release_image(WindowGrabber* grabber) {
    if (grabber->image == NULL) return;
    XShmDetach(grabber->display, &grabber->segment);
    XDestroyImage(grabber->image);
    shmdt(grabber->segment.shmaddr);
    grabber->image = NULL;
}

static int create_image(WindowGrabber* grabber, int width, int height, Visual* visual, int depth) {
    XImage* image = XShmCreateImage(grabber->display, visual, (unsigned)depth, ZPixmap, NULL, &grabber->segment,
                                    (unsigned)width, (unsigned)height);
    if (image == NULL) return -1;
    if (image->bits_per_pixel != 32) {
        XDestroyImage(image);
        return -1;
    }
    /* The size follows the row stride: 860x560 at 4 bytes a pixel needs 3440 * 560 = 1926400
       bytes. */
    grabber->segment.shmid = shmget(IPC_PRIVATE, (size_t)image->bytes_per_line * (size_t)height, IPC_CREAT | 0600);
    if (grabber->segment.shmid < 0) {
        XDestroyImage(image);
        return -1;
    }
    grabber->segment.shmaddr = image->data = shmat(grabber->segment.shmid, NULL, 0);
    grabber->segment.readOnly = False;
    /* Marked for removal now: the segment goes away with its last attachment even if this process dies. */
    shmctl(grabber->segment.shmid, IPC_RMID, NULL);
    /* XShmAttach only queues its request; a refusal by the server shows up later, when
       XShmGetImage waits for a reply. */
    if (grabber->segment.shmaddr == (char*)-1 || !XShmAttach(grabber->display, &grabber->segment)) {
        XDestroyImage(image);
        return -1;
    }
    grabber->image = image;
    grabber->width = width;
    grabber->height = height;
    return 0;
}

int grabber_open(WindowGrabber* grabber, Display* display, Window window) {
    memset(grabber, 0, sizeof *grabber);
    grabber->display = display;
    grabber->window = window;
    return XShmQueryExtension(display) ? 0 : -1;
}

/* Each failure returns before hash and uniform are written. */
int grabber_grab(WindowGrabber* grabber, uint64_t* hash, int* uniform) {
    XWindowAttributes attributes;
    x_error_seen = 0;
    if (!XGetWindowAttributes(grabber->display, grabber->window, &attributes) || x_error_seen) return -1;
    if (attributes.map_state != IsViewable) return -1;
    if (grabber->image == NULL || attributes.width != grabber->width || attributes.height != grabber->height) {
        release_image(grabber);
        if (create_image(grabber, attributes.width, attributes.height, attributes.visual, attributes.depth) != 0)
            return -1;
    }
    /* If the window shrinks after its size was read, this request reaches outside it and fails;
       the next call sees the new size. */
    if (!XShmGetImage(grabber->display, grabber->window, grabber->image, 0, 0, AllPlanes) || x_error_seen) return -1;
    *hash = frame_hash_pixels((const uint8_t*)grabber->image->data, grabber->width, grabber->height,
                              grabber->image->bytes_per_line, uniform);
    return 0;
}

int grabber_write_ppm(const WindowGrabber* grabber, const char* path) {
    if (grabber->image == NULL) return -1;
    FILE* file = fopen(path, "wbe");
    if (file == NULL) return -1;
    fprintf(file, "P6\n%d %d\n255\n", grabber->width, grabber->height);
    const XImage* image = grabber->image;
    for (int y = 0; y < grabber->height; y++) {
        for (int x = 0; x < grabber->width; x++) {
            unsigned long pixel = XGetPixel((XImage*)image, x, y);
            /* With masks 0xff0000, 0xff00 and 0xff, pixel 0x20242b becomes the bytes 32, 36, 43. */
            unsigned char rgb[3] = {(unsigned char)((pixel & image->red_mask) >> 16),
                                    (unsigned char)((pixel & image->green_mask) >> 8),
                                    (unsigned char)(pixel & image->blue_mask)};
            fwrite(rgb, 1, sizeof rgb, file);
        }
    }
    return fclose(file) == 0 ? 0 : -1;
}

/* Call it while the display is still open, since an existing image is detached through it. */
void grabber_close(WindowGrabber* grabber) {
    release_image(grabber);
}
