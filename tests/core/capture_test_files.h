/*
 * Helpers for capture tests: they make a small image, encode it as PNG in memory or on disk, turn
 * a path into a file URI and compare two images. LastingDir supplies a directory that is removed
 * together with the object.
 */
#pragma once

#include "imaging/png_encoder.h"

#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace quillframe::test {

/// A small image whose every pixel is distinct.
inline RgbaImage sample_image(std::uint32_t width = 7, std::uint32_t height = 5) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(rgba_byte_size(width, height));
    // Byte i is i * 7 + 3 modulo 256, so pixel 0 is 3, 10, 17, 24. The values repeat after 256
    // bytes, or 64 pixels; the default 35 pixels stay below that.
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return image;
}

inline std::string write_png_bytes(const RgbaImage& image) {
    auto png = encode_png(image);
    return {png.value().begin(), png.value().end()};
}

inline void write_png(const std::filesystem::path& path, const RgbaImage& image) {
    auto png = encode_png(image);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.value().data()), static_cast<std::streamsize>(png.value().size()));
}

inline std::string file_uri(const std::filesystem::path& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    // g_filename_to_uri gives null for a path that is not absolute; the caller then gets an empty
    // string.
    std::string text = uri != nullptr ? uri : "";
    g_free(uri);
    return text;
}

inline bool same_pixels(const RgbaImage& a, const RgbaImage& b) {
    // The sizes matter too: 7x5 and 5x7 images can hold the same 140 bytes.
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

/// A directory outside every temporary root (the system temporary directory, the runtime and
/// cache directories), for files a capture must leave in place.
class LastingDir {
public:
    LastingDir() {
        std::string pattern = "/var/tmp/qf-test-XXXXXX";
        // mkdtemp replaces the six X characters in place, so pattern must be writable and holds
        // the real name afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    LastingDir(const LastingDir&) = delete;
    LastingDir& operator=(const LastingDir&) = delete;
    ~LastingDir() {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace quillframe::test
