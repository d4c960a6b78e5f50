/*
 * Runs a private Xvfb server and puts known content on it for capture tests. XvfbDisplay::start
 * launches the process and learns its display name; paint and set_monitors then open a short
 * connection of their own under that name, change the server's state and disconnect. Tests call
 * them before capturing through the same name. Some Xlib macros are undefined at the end, so code
 * after this include cannot use them.
 */
#pragma once

#include "spawned_process.h"

// GoogleTest first: Xlib's macros (None, Bool, Status) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillframe::test {

using Rgb = std::array<std::uint8_t, 3>;

/// A private Xvfb server. -noreset keeps the root background and the monitors a test sets
/// after the test's own short-lived connections close.
class XvfbDisplay {
public:
    /// `screen` is WIDTHxHEIGHTxDEPTH; without `shared_memory` the MIT-SHM extension is off.
    static std::unique_ptr<XvfbDisplay> start(const std::string& screen, bool shared_memory = true) {
        // With -displayfd the server picks a free display number itself and writes it to
        // descriptor 3 once it is ready, so servers can run side by side and no polling is needed.
        std::vector<std::string> argv{"Xvfb", "-displayfd", "3", "-noreset", "-nolisten",
                                      "tcp",  "-screen",    "0", screen};
        if (!shared_memory) argv.insert(argv.end(), {"-extension", "MIT-SHM"});
        auto process = SpawnedProcess::start(argv, 3);
        if (!process) return nullptr;
        const std::string number = process->read_line();
        // No number means the server never became ready.
        if (number.empty()) return nullptr;
        // The constructor is private, which std::make_unique could not reach.
        return std::unique_ptr<XvfbDisplay>(new XvfbDisplay(std::move(process), ":" + number));
    }

    [[nodiscard]] const std::string& name() const { return name_; }

    /// Sets the root window's background to `colour_at(x, y)` for every pixel.
    void paint(const std::function<Rgb(int, int)>& colour_at) const {
        Display* display = XOpenDisplay(name_.c_str());
        const int screen = DefaultScreen(display);
        const int width = DisplayWidth(display, screen);
        const int height = DisplayHeight(display, screen);
        Visual* visual = DefaultVisual(display, screen);
        const auto depth = static_cast<unsigned>(DefaultDepth(display, screen));
        // A bytes_per_line of 0 lets Xlib work out the row length, so the buffer can only be sized
        // after this call.
        XImage* image = XCreateImage(display, visual, depth, ZPixmap, 0, nullptr, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), 32, 0);
        // Must come from malloc, because XDestroyImage frees the data together with the image.
        image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * height));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Rgb c = colour_at(x, y);
                // XPutPixel takes care of byte order and pixel size, so the same loop serves
                // 16-bit and 24-bit screens.
                XPutPixel(
                    image, x, y,
                    scale(c[0], visual->red_mask) | scale(c[1], visual->green_mask) | scale(c[2], visual->blue_mask));
            }
        }
        const Window root = DefaultRootWindow(display);
        const Pixmap pixmap =
            XCreatePixmap(display, root, static_cast<unsigned>(width), static_cast<unsigned>(height), depth);
        GC gc = XCreateGC(display, pixmap, 0, nullptr);
        XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
        // The server keeps the background for as long as it needs it, so the pixmap can be freed
        // below. Setting it does not redraw the window; XClearWindow does.
        XSetWindowBackgroundPixmap(display, root, pixmap);
        XClearWindow(display, root);
        XFreeGC(display, gc);
        XFreePixmap(display, pixmap);
        XDestroyImage(image);
        // Waits until the server has handled every request, so a capture begun after paint returns
        // sees the new picture.
        XSync(display, False);
        XCloseDisplay(display);
    }

    struct Monitor {
        std::string name;
        int x;
        int y;
        int width;
        int height;
        bool primary = false;  // also takes the screen's one output
    };

    /// Defines monitors as `xrandr --setmonitor` does; the primary one takes over the screen's
    /// output, which removes the automatic monitor.
    void set_monitors(const std::vector<Monitor>& monitors) const {
        Display* display = XOpenDisplay(name_.c_str());
        const Window root = DefaultRootWindow(display);
        XRRScreenResources* resources = XRRGetScreenResources(display, root);
        const RROutput output = resources->noutput > 0 ? resources->outputs[0] : None;
        for (const auto& m : monitors) {
            // The output list is allocated in one block with the structure, so the count given
            // here decides whether outputs[0] may be written, and one XFree releases both.
            XRRMonitorInfo* info = XRRAllocateMonitor(display, m.primary ? 1 : 0);
            info->name = XInternAtom(display, m.name.c_str(), False);
            info->x = m.x;
            info->y = m.y;
            info->width = m.width;
            info->height = m.height;
            // Physical size in millimetres at 4 pixels each: 320 pixels become 80 mm.
            info->mwidth = m.width / 4;
            info->mheight = m.height / 4;
            info->primary = m.primary ? True : False;
            if (m.primary) info->outputs[0] = output;
            XRRSetMonitor(display, root, info);
            XFree(info);
        }
        XRRFreeScreenResources(resources);
        XSync(display, False);
        XCloseDisplay(display);
    }

private:
    XvfbDisplay(std::unique_ptr<SpawnedProcess> process, std::string name)
        : process_(std::move(process)), name_(std::move(name)) {}

    // Scales an 8-bit value to the width of the channel's mask and moves it into place. For mask
    // 0xF800 the shift is 11 and max is 31, so 100 becomes (3100 + 127) / 255 = 12, shifted left
    // by 11. Adding 127 rounds to the nearest step, and an eight-bit mask leaves the value
    // unchanged. The mask must have a bit set, or the search for the shift has nothing to stop at.
    static unsigned long scale(std::uint8_t value, unsigned long mask) {
        int shift = 0;
        while (((mask >> shift) & 1UL) == 0) ++shift;
        const unsigned long max = mask >> shift;
        return ((value * max + 127) / 255) << shift;
    }

    std::unique_ptr<SpawnedProcess> process_;
    std::string name_;
};

}  // namespace quillframe::test

#undef None
#undef Bool
#undef Status
