#pragma once

#include "capture/screen_source.h"

#include <memory>
#include <optional>
#include <string_view>

namespace quillframe {

/// Monitors from XRandR and pixels from the X server, on a pooled private connection. Xlib's
/// headers stay out of this one: their macros (Status, Bool, None) clash with ordinary names.
class X11ScreenSource final : public ScreenSource {
public:
    /// Borrows a capture session for $DISPLAY; the error is the library's text.
    static Result<X11ScreenSource> open();
    X11ScreenSource(X11ScreenSource&& other) noexcept;
    X11ScreenSource& operator=(X11ScreenSource&&) = delete;
    X11ScreenSource(const X11ScreenSource&) = delete;
    X11ScreenSource& operator=(const X11ScreenSource&) = delete;
    ~X11ScreenSource() override;

    Result<std::vector<MonitorInfo>> monitors() override;
    /// Grabs the part of the monitor that lies on the X screen.
    Result<PixelView> grab(const MonitorInfo& monitor) override;

private:
    struct Lease;
    explicit X11ScreenSource(std::unique_ptr<Lease> lease);

    std::unique_ptr<Lease> lease_;
    std::optional<MonitorRect> screen_;
};

/// The desktop scale factor from the X resources text: Xft.dpi / 96, else 1.
float scale_factor_from_resources(std::string_view resources);

}  // namespace quillframe
