/*
 * Keeps private X connections for screen capture and reads rectangles of the root window through
 * them. A lease takes a live idle session for the current DISPLAY or opens a new one, and
 * returning it refills the pool if there is room. Grabs try shared memory first and use plain
 * XGetImage for the rest of the session's life once that fails. Checked requests follow one order:
 * clear the old error, send, wait for the server, collect the new error. Returned views borrow the
 * session's memory, so they must be used before its next grab.
 */
#include "platform/x11_session.h"

#include "platform/x11_errors.h"

#include <X11/Xutil.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace quillframe {

namespace {

constexpr std::size_t kIdleSessionsKept = 2;

// Formats like X geometry: 800 by 600 at (10, 20) becomes "800x600+10+20".
std::string rect_text(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height) {
    return std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y);
}

/// True for 32-bit pixels stored B, G, R, X in memory: the usual 24-bit TrueColor visual.
bool is_bgrx(const XImage& image) {
    return image.bits_per_pixel == 32 && image.byte_order == LSBFirst && image.red_mask == 0xFF0000 &&
           image.green_mask == 0xFF00 && image.blue_mask == 0xFF;
}

/// Scales the channel selected by `mask` to 0–255.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
    // With a zero mask the loop below would find no set bit and the division would be by zero.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1UL) == 0) ++shift;
    const unsigned long max = mask >> shift;
    // Adding max / 2 rounds to nearest. For mask 0xF800 and pixel 0x8000 the shift is 11, max is
    // 31 and the value 16, giving (16 * 255 + 15) / 31 = 132.
    return static_cast<std::uint8_t>((((pixel & mask) >> shift) * 255 + max / 2) / max);
}

// Holds sessions that nobody is using. A leased session is taken out of the list, so it has one
// borrower at a time.
struct SessionPool {
    std::mutex mutex;
    std::vector<std::unique_ptr<X11Session>> idle;
};

/// Never destroyed: at exit the X servers may already be gone, and closing a connection to a
/// dead server runs into Xlib's fatal I/O error path. The process exit releases everything.
SessionPool& session_pool() {
    static auto* pool = new SessionPool;
    return *pool;
}

}  // namespace

Result<std::unique_ptr<X11Session>> X11Session::open(const std::string& display_name) {
    // A null name makes Xlib fall back to DISPLAY; XDisplayName below reports the name it would
    // have tried.
    Display* display = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
    if (display == nullptr) {
        const std::string shown = XDisplayName(display_name.empty() ? nullptr : display_name.c_str());
        if (shown.empty()) return fail("Could not open the X display: DISPLAY is not set");
        return fail("Could not open the X display \"" + shown + "\"");
    }
    return std::unique_ptr<X11Session>(new X11Session(display, display_name));
}

// Takes over the Display. shm_usable_ starts as a first guess from the extension being present; a
// refusal shows up only at the first grab, and grab_rect then clears it.
X11Session::X11Session(Display* display, std::string name)
    : display_(display),
      name_(std::move(name)),
      root_(DefaultRootWindow(display)),
      visual_(DefaultVisual(display, DefaultScreen(display))),
      depth_(DefaultDepth(display, DefaultScreen(display))),
      shm_usable_(XShmQueryExtension(display) == True) {
    watch_x11_errors(display_);
}

X11Session::~X11Session() {
    release_segment();
    if (plain_image_ != nullptr) XDestroyImage(plain_image_);
    // Unwatched before closing, since the error table is keyed by the Display's address and a
    // later connection could receive the same one. The segment is released earlier, while the
    // connection still works.
    unwatch_x11_errors(display_);
    XCloseDisplay(display_);
}

bool X11Session::connection_alive() const {
    // An idle capture connection selects no events, so anything readable is the server's hang-up.
    pollfd socket{ConnectionNumber(display_), POLLIN, 0};
    // The zero timeout makes this an immediate check. A poll error returns -1 and so also counts
    // as a dead connection.
    return ::poll(&socket, 1, 0) == 0;
}

void X11Session::abandon(std::unique_ptr<X11Session> session) {
    // Giving up ownership keeps the destructor, which would talk to the server, from running.
    X11Session* dropped = session.release();
    unwatch_x11_errors(dropped->display_);
    ::close(ConnectionNumber(dropped->display_));
    // The Display structure and this object are left allocated on purpose: every way of
    // freeing them sends requests over the dead connection.
}

Result<MonitorRect> X11Session::root_geometry() {
    Window ignored_root = 0;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    take_x11_error(display_);
    // Asks the server each time, because the size stored in the Display dates from when the
    // connection opened.
    if (XGetGeometry(display_, root_, &ignored_root, &x, &y, &width, &height, &border, &depth) == 0) {
        return fail("Could not read the size of the X screen: " +
                    describe_x11_error(display_, take_x11_error(display_)));
    }
    return MonitorRect{0, 0, width, height};
}

// The view's pixels lie in the shared segment, plain_image_ or converted_, all owned by the
// session. An empty rectangle succeeds with null pixels and sends no request.
Result<PixelView> X11Session::grab_rect(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return PixelView{0, 0, 0, PixelLayout::Bgrx, nullptr, x, y};
    if (shm_usable_) {
        auto shared = grab_shared(x, y, width, height);
        if (shared.ok()) return shared;
        // A remote or restricted server refuses shared memory; the plain request always works.
        shm_usable_ = false;
        release_segment();
    }
    return grab_plain(x, y, width, height);
}

Result<PixelView> X11Session::grab_shared(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height) {
    // Creates the header without pixels first, because its bytes_per_line, padding included,
    // decides how large the segment must be. The header keeps a pointer to segment_.info, which
    // ensure_segment() fills in place.
    XImage* image = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &segment_.info,
                                    width, height);
    if (image == nullptr) return fail("XShmCreateImage failed");
    const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height);
    if (!ensure_segment(bytes)) {
        XDestroyImage(image);
        return fail("Could not attach a shared-memory segment");
    }
    image->data = segment_.info.shmaddr;
    take_x11_error(display_);
    const Bool grabbed = XShmGetImage(display_, root_, image, x, y, AllPlanes);
    // XShmGetImage waits for the server's answer, so a refusal has already been recorded here.
    const int error = take_x11_error(display_);
    Result<PixelView> view = fail("XShmGetImage failed for " + rect_text(x, y, width, height));
    if (grabbed == True && error == 0) view = view_of(*image, x, y);
    image->data = nullptr;  // the segment outlives this header
    XDestroyImage(image);
    return view;
}

Result<PixelView> X11Session::grab_plain(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height) {
    // XDestroyImage also frees the pixels, which ends any view from the previous plain grab. The
    // new image stays in the member because the returned view may point into it.
    if (plain_image_ != nullptr) {
        XDestroyImage(plain_image_);
        plain_image_ = nullptr;
    }
    take_x11_error(display_);
    plain_image_ = XGetImage(display_, root_, x, y, width, height, AllPlanes, ZPixmap);
    const int error = take_x11_error(display_);
    if (plain_image_ == nullptr || error != 0) {
        return fail("Could not read the screen pixels at " + rect_text(x, y, width, height) + ": " +
                    describe_x11_error(display_, error));
    }
    return view_of(*plain_image_, x, y);
}

bool X11Session::ensure_segment(std::size_t bytes) {
    // The segment grows but does not shrink: after 1920x1080 at 4 bytes (8294400), a 640x480 grab
    // (1228800) reuses it.
    if (segment_.attached && segment_.size >= bytes) return true;
    release_segment();
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* address = shmat(id, nullptr, 0);
    if (reinterpret_cast<std::intptr_t>(address) == -1) {  // shmat's (void*) -1
        // Without this removal the unused segment would outlive the process.
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    segment_.info.shmid = id;
    segment_.info.shmaddr = static_cast<char*>(address);
    segment_.info.readOnly = False;
    take_x11_error(display_);
    const bool attached = XShmAttach(display_, &segment_.info) == True;
    // XShmAttach only queues the request. The round trip makes the server attach before the id is
    // marked for removal, and brings in the error if it refuses.
    XSync(display_, False);
    // Marked for removal at once: the kernel frees it when both sides have detached, even if
    // this process dies without cleaning up.
    shmctl(id, IPC_RMID, nullptr);
    // XShmAttach can report success although the server refused, so the recorded error is checked
    // as well.
    if (!attached || take_x11_error(display_) != 0) {
        shmdt(address);
        segment_ = Segment{};
        return false;
    }
    segment_.size = bytes;
    segment_.attached = true;
    return true;
}

void X11Session::release_segment() {
    if (!segment_.attached) return;
    XShmDetach(display_, &segment_.info);
    // Waits until the server has processed the detach before the local mapping goes. Resetting the
    // segment afterwards makes a second call do nothing.
    XSync(display_, False);
    shmdt(segment_.info.shmaddr);
    segment_ = Segment{};
}

// BGRX images are passed on without a copy, keeping the server's stride. Others are converted into
// converted_, tightly packed at width * 4 bytes per row, and the result no longer depends on the
// image.
PixelView X11Session::view_of(const XImage& image, std::int32_t x, std::int32_t y) {
    const auto width = static_cast<std::uint32_t>(image.width);
    const auto height = static_cast<std::uint32_t>(image.height);
    if (is_bgrx(image)) {
        return PixelView{width,
                         height,
                         static_cast<std::size_t>(image.bytes_per_line),
                         PixelLayout::Bgrx,
                         reinterpret_cast<const std::uint8_t*>(image.data),
                         x,
                         y};
    }
    // Any other visual (16-bit, other channel orders): convert pixel by pixel.
    converted_.resize(std::size_t{width} * height * 4);
    // XGetPixel takes a non-const pointer but does not modify the image.
    auto* source = const_cast<XImage*>(&image);
    for (std::uint32_t row = 0; row < height; ++row) {
        std::uint8_t* out = converted_.data() + std::size_t{row} * width * 4;
        for (std::uint32_t column = 0; column < width; ++column, out += 4) {
            const unsigned long pixel = XGetPixel(source, static_cast<int>(column), static_cast<int>(row));
            out[0] = channel(pixel, image.red_mask);
            out[1] = channel(pixel, image.green_mask);
            out[2] = channel(pixel, image.blue_mask);
            out[3] = 255;
        }
    }
    return PixelView{width, height, std::size_t{width} * 4, PixelLayout::Rgba, converted_.data(), x, y};
}

void X11SessionReturn::operator()(X11Session* session) const {
    // Ownership is taken before locking, so a session that is not pooled is still destroyed on
    // return.
    std::unique_ptr<X11Session> owned(session);
    {
        std::lock_guard guard(session_pool().mutex);
        if (session_pool().idle.size() < kIdleSessionsKept) session_pool().idle.push_back(std::move(owned));
    }
    // A session the pool has no room for closes here, outside the lock.
}

Result<X11SessionLease> lease_x11_session() {
    const char* env = std::getenv("DISPLAY");
    // DISPLAY is read at every lease, so after it changes, idle sessions for the old name are
    // skipped but stay in the pool.
    const std::string name = env != nullptr ? env : "";
    {
        std::lock_guard guard(session_pool().mutex);
        auto& idle = session_pool().idle;
        for (auto it = idle.begin(); it != idle.end();) {
            if (!(*it)->connection_alive()) {
                X11Session::abandon(std::move(*it));
                it = idle.erase(it);
                continue;
            }
            if ((*it)->name() != name) {
                ++it;
                continue;
            }
            // The pointer is released first, so erasing the slot destroys an empty unique_ptr and
            // leaves the session open.
            X11SessionLease lease((*it).release());
            idle.erase(it);
            return lease;
        }
    }
    // Opens outside the lock, so a slow connection attempt does not hold up other leases and
    // returns.
    auto opened = X11Session::open(name);
    if (!opened.ok()) return fail(opened.error());
    return X11SessionLease(std::move(opened).value().release());
}

}  // namespace quillframe
