/*
 * Computes the scale and position of an image on a page.
 */
#include "shell/print_layout.h"

#include <algorithm>

namespace quillframe {

namespace {

constexpr double kPointsPerScreenPixel = 72.0 / 96.0;

}  // namespace

PrintPlacement place_image_on_page(int image_width, int image_height, double area_width, double area_height) {
    if (image_width <= 0 || image_height <= 0 || area_width <= 0 || area_height <= 0) return {};
    // The smallest factor wins. 400x300 pixels on 500x700 points keep 0.75 and start at x = (500 -
    // 300) / 2 = 100; 1000x500 pixels shrink to 0.5 and start at x = 0.
    const double scale = std::min({kPointsPerScreenPixel, area_width / image_width, area_height / image_height});
    return PrintPlacement{.x = (area_width - image_width * scale) / 2, .y = 0, .scale = scale};
}

}  // namespace quillframe
