// Captures the whole desktop of $DISPLAY once and writes it as a PNG file: the same work as a
// screenshot tool's process, for side-by-side timing with scrot.
#include "capture/stitched_capture.h"
#include "imaging/png_encoder.h"
#include "platform/x11_screen_source.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    using namespace quillframe;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    auto source = X11ScreenSource::open();
    if (!source.ok()) {
        std::fprintf(stderr, "%s\n", source.error().c_str());
        return 1;
    }
    auto capture = capture_stitched_desktop(source.value());
    if (!capture.ok()) {
        std::fprintf(stderr, "%s\n", capture.error().c_str());
        return 1;
    }
    auto png = encode_png(capture.value().image);
    if (!png.ok()) {
        std::fprintf(stderr, "%s\n", png.error().c_str());
        return 1;
    }
    std::ofstream(argv[1], std::ios::binary)
        .write(reinterpret_cast<const char*>(png.value().data()), static_cast<std::streamsize>(png.value().size()));
    return 0;
}
