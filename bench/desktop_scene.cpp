/*
 * Paints a synthetic desktop on a cairo image surface and copies it out as RGBA bytes.
 * render_desktop_scene lays the parts back to front: wallpaper, two windows with text, a noise
 * picture written straight into the surface memory, then a bar along the bottom. One random
 * generator with a fixed seed passes through both windows, so the words depend on the order of the
 * drawing calls. Cairo drawing and direct pixel access alternate, and the surface is flushed or
 * marked dirty at each change.
 */
#include "desktop_scene.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace quillframe::bench {

namespace {

constexpr const char* kWords[] = {"capture", "region", "monitor",  "annotate", "frame",   "upload",    "portal",
                                  "history", "editor", "shortcut", "preset",   "overlay", "redaction", "settings"};

void draw_wallpaper(cairo_t* cr, double width, double height) {
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, width, height);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.16, 0.22, 0.42);
    cairo_pattern_add_color_stop_rgb(sky, 0.6, 0.45, 0.32, 0.55);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.95, 0.62, 0.42);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    // The context holds its own reference to the pattern, so this gives up only the local one.
    cairo_pattern_destroy(sky);
}

void draw_text_lines(cairo_t* cr, double x, double y, double width, double height, std::mt19937& random) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 13);
    cairo_set_source_rgb(cr, 0.13, 0.13, 0.15);
    for (double line = y + 18; line < y + height - 8; line += 19) {
        std::string text;
        // Seven units per character stands in for measuring the text. A width of 1190.4 leaves
        // 1150.4, so words are added until the text has at least 165 characters.
        while (text.size() * 7.0 < width - 40) {
            // The C++ standard fixes the raw output of mt19937 but not that of its distributions,
            // so the remainder picks the same words with any standard library.
            text += kWords[random() % std::size(kWords)];
            text += ' ';
        }
        cairo_move_to(cr, x + 12, line);
        cairo_show_text(cr, text.c_str());
    }
}

void draw_window(cairo_t* cr, double x, double y, double width, double height, std::mt19937& random) {
    // The shadow goes first: the opaque body then hides all of it but a strip 6 wide at the right
    // and 8 high at the bottom.
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    cairo_rectangle(cr, x + 6, y + 8, width, height);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.97, 0.97, 0.96);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.86, 0.87, 0.89);
    cairo_rectangle(cr, x, y, width, 34);
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {
        cairo_set_source_rgb(cr, 0.9 - i * 0.2, 0.35 + i * 0.2, 0.3);
        cairo_arc(cr, x + width - 20 - i * 22, y + 17, 7, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    draw_text_lines(cr, x, y + 40, width * 0.62, height - 40, random);
}

/// Smooth noise in the manner of a photograph, drawn straight into the surface.
void draw_photo(cairo_surface_t* surface, int x0, int y0, int width, int height) {
    // Pending cairo drawing must reach the memory before it is written directly; the matching
    // mark_dirty below tells cairo that its view of the pixels is stale.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        // The stride counts bytes, so it is applied before the cast, and x0 counts pixels, so it
        // is added after. Nothing here checks bounds: the caller's rectangle must lie within the
        // surface.
        auto* row = reinterpret_cast<std::uint32_t*>(data + (y0 + y) * stride) + x0;
        for (int x = 0; x < width; ++x) {
            const double v = std::sin(x * 0.021) * std::cos(y * 0.017) + std::sin((x + y) * 0.0071) +
                             0.15 * std::sin(x * 0.31 + y * 0.27);
            // v can reach about 2.15 either way, which gives 239 at the top but -19 at the bottom,
            // so the clamp is needed before the unsigned conversion.
            const auto r = static_cast<std::uint32_t>(std::clamp(110 + 60 * v, 0.0, 255.0));
            const auto g = static_cast<std::uint32_t>(std::clamp(140 + 50 * std::sin(v + y * 0.01), 0.0, 255.0));
            const auto b = static_cast<std::uint32_t>(std::clamp(90 + 70 * std::cos(v * 1.7), 0.0, 255.0));
            row[x] = 0xFF000000U | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(surface);
}

}  // namespace

RgbaImage render_desktop_scene(std::uint32_t width, std::uint32_t height) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
    cairo_t* cr = cairo_create(surface);
    const double w = width;
    const double h = height;
    std::mt19937 random(42);
    draw_wallpaper(cr, w, h);
    draw_window(cr, w * 0.05, h * 0.08, w * 0.5, h * 0.6, random);
    draw_window(cr, w * 0.42, h * 0.3, w * 0.5, h * 0.62, random);
    cairo_destroy(cr);
    draw_photo(surface, static_cast<int>(w * 0.72), static_cast<int>(h * 0.36), static_cast<int>(w * 0.18),
               static_cast<int>(h * 0.3));
    cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.14);
    cairo_rectangle(cr, 0, h - 40, w, 40);  // a task bar
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(rgba_byte_size(width, height));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (std::uint32_t y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(data + y * static_cast<std::size_t>(stride));
        std::uint8_t* out = image.row(y);
        for (std::uint32_t x = 0; x < width; ++x, out += 4) {
            // Shifting the whole 32-bit word gives the right channels on either byte order. The
            // wallpaper makes every pixel opaque, so cairo's premultiplied colours equal the plain
            // ones and alpha can be a constant 255.
            out[0] = static_cast<std::uint8_t>(in[x] >> 16);
            out[1] = static_cast<std::uint8_t>(in[x] >> 8);
            out[2] = static_cast<std::uint8_t>(in[x]);
            out[3] = 255;
        }
    }
    cairo_surface_destroy(surface);
    return image;
}

}  // namespace quillframe::bench
