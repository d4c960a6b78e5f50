#pragma once

namespace quillframe {

/// Where the image goes on the printable area, in points from its top-left corner.
struct PrintPlacement {
    double x = 0;
    double y = 0;
    /// Points per image pixel.
    double scale = 0;
};

/// Screen pixels are taken at 96 per inch (72 points); an image wider or taller than the area is
/// shrunk to fit it whole on one page, never enlarged. It is centred across and sits at the top.
/// A degenerate image or area gives a zero scale.
PrintPlacement place_image_on_page(int image_width, int image_height, double area_width, double area_height);

}  // namespace quillframe
