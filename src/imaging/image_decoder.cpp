/*
 * Turns encoded image bytes into an RgbaImage. The header is checked first; PNG data then goes to
 * libpng, and the other formats go through a GdkPixbufLoader whose frame is converted to RGBA.
 * Input from a descriptor is gathered in memory and takes the same path.
 */
#include "imaging/image_decoder.h"

#include "imaging/image_header.h"
#include "imaging/pixbuf_rgba.h"
#include "util/errno_text.h"
#include "util/glib_error.h"
#include "util/gobject_ptr.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace quillframe {

namespace {

constexpr std::size_t kReadChunk = std::size_t{64} * 1024;

/// libpng's simplified reader: every chunk's CRC is checked and missing data is an error.
Result<RgbaImage> decode_png(std::span<const std::uint8_t> bytes) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0) {
        return fail(std::string("PNG decoding failed: ") + png.message);
    }
    // Must be set between the two read calls: it makes libpng convert palette, grey or 16-bit
    // input to four 8-bit channels, and PNG_IMAGE_SIZE below depends on it.
    png.format = PNG_FORMAT_RGBA;
    RgbaImage image;
    image.width = png.width;
    image.height = png.height;
    const std::size_t size = rgba_byte_size(image.width, image.height);
    // libpng will write PNG_IMAGE_SIZE bytes into a buffer of `size` bytes, so the two must agree.
    // From here on, an early return has to free the state that the first call allocated.
    if (size == 0 || size != PNG_IMAGE_SIZE(png)) {
        png_image_free(&png);
        return fail("PNG decoding failed: the image is too large");
    }
    image.pixels.resize(size);
    // The zero row stride asks for rows without padding, top row first.
    if (png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) == 0) {
        const std::string message = png.message;
        png_image_free(&png);
        return fail("PNG decoding failed: " + message);
    }
    return image;
}

/// Feeds a loader and hands back the decoded first frame.
class PixbufDecoder {
public:
    explicit PixbufDecoder(GdkPixbufLoader* loader) : loader_(loader) {}
    PixbufDecoder(const PixbufDecoder&) = delete;
    PixbufDecoder& operator=(const PixbufDecoder&) = delete;
    ~PixbufDecoder() {
        // A loader must be closed before it is released, even after a failure.
        if (!closed_) gdk_pixbuf_loader_close(loader_.get(), nullptr);
    }

    Status write(const std::uint8_t* data, std::size_t size) {
        GError* error = nullptr;
        if (size > 0 && !gdk_pixbuf_loader_write(loader_.get(), data, size, &error)) {
            return fail(take_error_message(error, "The image could not be decoded"));
        }
        return Unit{};
    }

    Result<RgbaImage> finish() {
        GError* error = nullptr;
        // Set before the close, so the destructor does not close the loader a second time even
        // when this close reports an error.
        closed_ = true;
        if (!gdk_pixbuf_loader_close(loader_.get(), &error)) {
            return fail(take_error_message(error, "The image could not be decoded"));
        }
        GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader_.get());  // owned by the loader
        if (pixbuf == nullptr) return fail("The image could not be decoded");
        // The pixels are copied out while the loader, and with it the pixbuf, is still alive.
        return pixbuf_to_rgba(pixbuf);
    }

private:
    GObjectPtr<GdkPixbufLoader> loader_;
    bool closed_ = false;
};

}  // namespace

Result<RgbaImage> decode_image(std::span<const std::uint8_t> bytes) {
    auto header = admit_image(bytes);
    if (!header.ok()) return Error{header.error()};
    if (header.value().format == ImageFormat::Png) return decode_png(bytes);
    GError* error = nullptr;
    // Naming the type keeps the loader from detecting a format on its own, so the format admitted
    // above is the one decoded.
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(pixbuf_type_name(header.value().format), &error);
    if (loader == nullptr) return fail(take_error_message(error, "The image could not be decoded"));
    PixbufDecoder decoder(loader);
    if (auto written = decoder.write(bytes.data(), bytes.size()); !written.ok()) return fail(written.error());
    return decoder.finish();
}

Result<RgbaImage> decode_image_fd(int fd) {
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, kReadChunk> chunk{};
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        // A signal interrupted the call before any data was read, so repeating it loses nothing.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(std::string("Could not read the image file: ") + errno_text(errno));
        if (n == 0) break;
        // A read may return less than a full chunk, so only the first n bytes count.
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
    }
    if (bytes.empty()) return fail("The image file is empty");
    return decode_image(bytes);
}

}  // namespace quillframe
