#include "shell/backdrop_pixmap.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <cairo-xlib.h>
#include <gdk/gdkx.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstdint>
#include <cstring>

namespace quillframe {

namespace {

/// Marks the surfaces made here, so their patterns are told apart from other backgrounds.
const cairo_user_data_key_t kBackdropPixmapKey{};

struct OwnedPixmap {
    Display* display;
    Pixmap pixmap;
};

void free_pixmap(void* data) {
    const auto* owned = static_cast<OwnedPixmap*>(data);
    XFreePixmap(owned->display, owned->pixmap);
    delete owned;
}

/// Whether pixels of `visual` are the backdrop's words as they are: 0xXXRRGGBB in 32 bits, the top
/// byte unused (in a 32-bit visual it would be the pixel's alpha).
bool takes_backdrop_words(Display* display, const Visual* visual, int depth) {
    if (depth != 24) return false;
    if (visual->red_mask != 0xff0000 || visual->green_mask != 0xff00 || visual->blue_mask != 0xff) return false;
    int formats = 0;
    XPixmapFormatValues* listed = XListPixmapFormats(display, &formats);
    bool fits = false;
    for (int i = 0; i < formats; ++i) {
        if (listed[i].depth == depth) fits = listed[i].bits_per_pixel == 32;
    }
    if (listed != nullptr) XFree(listed);
    return fits;
}

/// An image header over the backdrop's words (native byte order) at `data`.
XImage* image_over(Display* display, Visual* visual, int depth, const BackdropImage& backdrop, char* data) {
    XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, data, backdrop.width,
                                 backdrop.height, 32, static_cast<int>(backdrop.stride()));
    if (image != nullptr) image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    return image;
}

/// The shared-memory segment pictures are sent through, attached on the server for as long as the
/// display is open and kept from one capture to the next, so its pages are in place on both sides.
/// Only the main thread uses it.
struct UploadSegment {
    Display* display = nullptr;
    XShmSegmentInfo info{};
    std::size_t size = 0;
};

UploadSegment& upload_segment() {
    static UploadSegment segment;
    return segment;
}

void release(UploadSegment& segment) {
    if (segment.display == nullptr) return;
    XShmDetach(segment.display, &segment.info);
    XSync(segment.display, False);
    shmdt(segment.info.shmaddr);
    segment = UploadSegment{};
}

/// Errors of the requests sent meanwhile are held back (GDK would end the program on them).
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : display_(gdk_x11_lookup_xdisplay(display)) {
        if (display_ != nullptr) gdk_x11_display_error_trap_push(display_);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    ~ErrorTrap() {
        if (display_ != nullptr) gdk_x11_display_error_trap_pop_ignored(display_);
    }
    /// Whether a request failed, once the server has answered every one sent.
    bool failed() {
        if (display_ == nullptr) return false;
        const bool failed = gdk_x11_display_error_trap_pop(display_) != 0;
        gdk_x11_display_error_trap_push(display_);
        return failed;
    }

private:
    GdkDisplay* display_;
};

/// A segment of at least `bytes` attached on `display`'s server; null when it cannot share memory.
UploadSegment* segment_for(Display* display, std::size_t bytes) {
    UploadSegment& segment = upload_segment();
    if (segment.display == display && segment.size >= bytes) return &segment;
    release(segment);
    if (XShmQueryExtension(display) != True) return nullptr;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return nullptr;
    void* address = shmat(id, nullptr, 0);
    // Marked for removal at once: the kernel frees it when both sides have detached, even if this
    // process dies without cleaning up.
    shmctl(id, IPC_RMID, nullptr);
    if (reinterpret_cast<std::intptr_t>(address) == -1) return nullptr;  // shmat's (void*) -1
    segment.info.shmid = id;
    segment.info.shmaddr = static_cast<char*>(address);
    segment.info.readOnly = True;
    ErrorTrap trap(display);
    if (XShmAttach(display, &segment.info) != True || trap.failed()) {
        shmdt(address);
        segment = UploadSegment{};
        return nullptr;
    }
    segment.display = display;
    segment.size = bytes;
    return &segment;
}

/// Sends the picture through the shared segment: the server copies it from there, with no request
/// carrying the pixels. False when the server cannot share memory with this process.
bool put_shared(Display* display, Pixmap pixmap, GC gc, Visual* visual, int depth, const BackdropImage& backdrop) {
    const std::size_t bytes = backdrop.stride() * backdrop.height;
    UploadSegment* segment = segment_for(display, bytes);
    if (segment == nullptr) return false;
    std::memcpy(segment->info.shmaddr, backdrop.pixels.data(), bytes);
    XImage* image = image_over(display, visual, depth, backdrop, segment->info.shmaddr);
    if (image == nullptr) return false;
    image->obdata = reinterpret_cast<char*>(&segment->info);
    ErrorTrap trap(display);
    XShmPutImage(display, pixmap, gc, image, 0, 0, 0, 0, backdrop.width, backdrop.height, False);
    // The header borrows both: XDestroyImage would free them.
    image->data = nullptr;
    image->obdata = nullptr;
    XDestroyImage(image);
    // The segment is written again for the next picture only once the server has copied this one.
    if (!trap.failed()) return true;
    release(*segment);
    return false;
}

/// Copies the backdrop into a new pixmap of `drawable`'s screen; None when it cannot.
Pixmap upload(Display* display, Drawable drawable, Visual* visual, int depth, const BackdropImage& backdrop) {
    const Pixmap pixmap =
        XCreatePixmap(display, drawable, backdrop.width, backdrop.height, static_cast<unsigned>(depth));
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    bool put = put_shared(display, pixmap, gc, visual, depth, backdrop);
    if (!put) {
        // Xlib only reads the pixels: the image borrows the buffer for this one request.
        auto* data = const_cast<char*>(reinterpret_cast<const char*>(backdrop.pixels.data()));  // NOLINT
        XImage* image = image_over(display, visual, depth, backdrop, data);
        if (image != nullptr) {
            XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, backdrop.width, backdrop.height);
            image->data = nullptr;
            XDestroyImage(image);
            put = true;
        }
    }
    XFreeGC(display, gc);
    if (put) return pixmap;
    XFreePixmap(display, pixmap);
    return None;
}

}  // namespace

Result<unsigned long> show_backdrop_as_background(GdkWindow* window, const BackdropImage& backdrop) {
    if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return fail("The window is not an X11 window");
    if (gdk_window_get_scale_factor(window) != 1) return fail("The window is scaled");
    if (backdrop.width == 0 || backdrop.height == 0 || backdrop.pixels.size() < backdrop.stride() * backdrop.height) {
        return fail("The picture is empty");
    }
    Display* display = GDK_WINDOW_XDISPLAY(window);
    GdkVisual* visual = gdk_window_get_visual(window);
    Visual* xvisual = gdk_x11_visual_get_xvisual(visual);
    const int depth = gdk_visual_get_depth(visual);
    if (!takes_backdrop_words(display, xvisual, depth)) return fail("The window's visual does not take RGB words");
    const Pixmap pixmap = upload(display, GDK_WINDOW_XID(window), xvisual, depth, backdrop);
    if (pixmap == None) return fail("The picture could not be put on the X server");

    cairo_surface_t* surface = cairo_xlib_surface_create(display, pixmap, xvisual, static_cast<int>(backdrop.width),
                                                         static_cast<int>(backdrop.height));
    cairo_surface_set_user_data(surface, &kBackdropPixmapKey, new OwnedPixmap{display, pixmap}, free_pixmap);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_surface_destroy(surface);
    // GDK keeps the pattern (and with it the pixmap) for as long as the window has this background,
    // and gives the server the pixmap itself only for a tiled pattern, as X tiles a background.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_set_background_pattern(window, pattern);
    G_GNUC_END_IGNORE_DEPRECATIONS
    cairo_pattern_destroy(pattern);
    return static_cast<unsigned long>(pixmap);
}

cairo_pattern_t* backdrop_background(GdkWindow* window) {
    if (window == nullptr) return nullptr;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    cairo_pattern_t* pattern = gdk_window_get_background_pattern(window);
    G_GNUC_END_IGNORE_DEPRECATIONS
    cairo_surface_t* surface = nullptr;
    if (pattern == nullptr || cairo_pattern_get_surface(pattern, &surface) != CAIRO_STATUS_SUCCESS) return nullptr;
    return cairo_surface_get_user_data(surface, &kBackdropPixmapKey) != nullptr ? pattern : nullptr;
}

}  // namespace quillframe
