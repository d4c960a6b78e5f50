#pragma once

#include "capture/screen_source.h"
#include "imaging/byte_buffer.h"
#include "util/result.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <memory>
#include <string>

namespace quillframe {

/// A private connection to the X server for capturing, never shared with GTK's. One thread uses
/// a session at a time. Its shared-memory segment stays attached between captures: the first
/// grab into a fresh segment costs ~50–100 ms of page faults, later ones ~1 ms.
class X11Session {
public:
    /// Opens `display_name` ("" means $DISPLAY).
    static Result<std::unique_ptr<X11Session>> open(const std::string& display_name);
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;
    ~X11Session();

    [[nodiscard]] Display* display() const { return display_; }
    [[nodiscard]] Window root() const { return root_; }
    [[nodiscard]] const std::string& name() const { return name_; }

    /// False once the server has hung up (the socket reports end of file).
    [[nodiscard]] bool connection_alive() const;

    /// Drops a session whose server is gone without talking to it: closing it normally would
    /// run into Xlib's fatal I/O error path.
    static void abandon(std::unique_ptr<X11Session> session);

    /// The root window's current size, at (0, 0).
    Result<MonitorRect> root_geometry();

    /// The pixels of a rectangle that lies inside the root window; valid until the next grab.
    Result<PixelView> grab_rect(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height);

private:
    X11Session(Display* display, std::string name);

    Result<PixelView> grab_shared(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height);
    Result<PixelView> grab_plain(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height);
    bool ensure_segment(std::size_t bytes);
    void release_segment();
    PixelView view_of(const XImage& image, std::int32_t x, std::int32_t y);

    struct Segment {
        XShmSegmentInfo info{};
        std::size_t size = 0;
        bool attached = false;
    };

    Display* display_;
    std::string name_;
    Window root_;
    Visual* visual_;
    int depth_;
    bool shm_usable_;
    Segment segment_;
    XImage* plain_image_ = nullptr;
    ByteBuffer converted_;
};

/// A session borrowed from the process-wide pool; it goes back when released.
struct X11SessionReturn {
    void operator()(X11Session* session) const;
};
using X11SessionLease = std::unique_ptr<X11Session, X11SessionReturn>;

/// A session for the display named by $DISPLAY, reused when one is idle, else newly opened.
Result<X11SessionLease> lease_x11_session();

}  // namespace quillframe
