/*
 * Encodes generated images and reads them back with libpng, so the encoder is judged by a decoder
 * it does not share code with. The round trip is repeated over sizes, filters, compression levels
 * and chunk splitting, and has to give back each byte, alpha included. The remaining tests pin the
 * refusal messages and the Base64 form of the file.
 */
#include "imaging/png_encoder.h"

#include "png_reader.h"
#include "util/base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace quillframe {
namespace {

/// Noise with every alpha value, so filters, compression and alpha all get exercised.
RgbaImage noisy_image(std::uint32_t width, std::uint32_t height, unsigned seed) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(rgba_byte_size(width, height));
    // A fixed seed makes the same image on each run, so a failing case can be repeated.
    std::mt19937 random(seed);
    // Blocks of 64 bytes alternate, one flat and two random. Bytes 0 to 63 are 0, 64 to 191 are
    // random, 192 to 255 are 0 again, and 384 to 447 are 1 because 384 / 256 rounds down to 1.
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        // Runs of repeated bytes next to noise, like a desktop with flat areas and photos.
        image.pixels[i] = (i / 64) % 3 == 0 ? static_cast<std::uint8_t>(i / 256) : static_cast<std::uint8_t>(random());
    }
    return image;
}

void expect_round_trip(const RgbaImage& image, const PngOptions& options) {
    auto png = encode_png(image, options);
    ASSERT_TRUE(png.ok()) << png.error();
    auto decoded = test::read_png(png.value().data(), png.value().size());
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.width, image.width);
    EXPECT_EQ(decoded.height, image.height);
    // Has to stop the helper on a mismatch: std::equal below reads as many bytes from the source
    // image as were decoded.
    ASSERT_EQ(decoded.rgba.size(), image.pixels.size());
    EXPECT_TRUE(std::equal(decoded.rgba.begin(), decoded.rgba.end(), image.pixels.begin())) << "pixels differ";
}

TEST(PngEncoder, DecodesPixelExactWithLibpngForEverySizeFilterAndLevel) {
    // Single pixels, rows and columns are the edge cases for a filter that looks at the row above,
    // as the first row has none.
    const struct {
        std::uint32_t width;
        std::uint32_t height;
    } sizes[] = {{1, 1}, {1, 7}, {7, 1}, {3, 5}, {257, 33}, {640, 3}};
    const PngFilter filters[] = {PngFilter::None, PngFilter::Up};
    const int levels[] = {0, 1, 2, 6, 12};
    // Raised for each combination, so the 6 * 2 * 5 = 60 cases use different noise.
    unsigned seed = 1;
    for (const auto& size : sizes) {
        for (PngFilter filter : filters) {
            for (int level : levels) {
                SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " filter " +
                             std::to_string(static_cast<int>(filter)) + " level " + std::to_string(level));
                expect_round_trip(noisy_image(size.width, size.height, seed++), PngOptions{level, filter});
            }
        }
    }
}

TEST(PngEncoder, KeepsColourUnderFullyTransparentPixels) {
    RgbaImage image;
    image.width = 2;
    image.height = 2;
    // The alpha values are 0, 1, 254 and 255. The first pixel is red with alpha 0; an encoder that
    // cleared or premultiplied colour would lose that red.
    image.pixels = {255, 0, 0, 0, 0, 255, 0, 1, 0, 0, 255, 254, 12, 34, 56, 255};
    expect_round_trip(image, PngOptions{});
}

TEST(PngEncoder, SplitsLongCompressedDataOverSeveralIdatChunks) {
    // The image has 300 * 200 * 4 = 240,000 bytes, about two thirds of them random. Those hardly
    // compress, so the data stays long enough to fill many chunks.
    const RgbaImage image = noisy_image(300, 200, 7);
    auto png = encode_png(image, PngOptions{1, PngFilter::Up, 1000});
    ASSERT_TRUE(png.ok()) << png.error();
    const std::string bytes(png.value().begin(), png.value().end());
    std::size_t chunks = 0;
    // Starting again at at + 1 moves past the match just counted; otherwise find would return it
    // forever.
    for (auto at = bytes.find("IDAT"); at != std::string::npos; at = bytes.find("IDAT", at + 1)) ++chunks;
    EXPECT_GT(chunks, 10U);
    expect_round_trip(image, PngOptions{1, PngFilter::Up, 1000});
}

TEST(PngEncoder, RefusesImagesItCannotWriteWithAPlainSentence) {
    RgbaImage empty;
    empty.width = 0;
    empty.height = 10;
    auto png = encode_png(empty);
    ASSERT_FALSE(png.ok());
    // The "0x10" is width by height, not a hexadecimal number.
    EXPECT_EQ(png.error(), "PNG encoding failed: the image is empty (0x10)");

    RgbaImage short_data;
    short_data.width = 4;
    short_data.height = 4;
    // A 4 by 4 RGBA image needs 4 * 4 * 4 = 64 bytes, so 10 are too few.
    short_data.pixels.resize(10);
    ASSERT_FALSE(encode_png(short_data).ok());
    EXPECT_EQ(encode_png(short_data).error(),
              "PNG encoding failed: the pixel data does not match the image size (4x4)");

    // The image itself is valid, which leaves the level as the only reason to refuse; 12 is
    // accepted in the round trips above.
    auto bad_level = encode_png(noisy_image(2, 2, 1), PngOptions{13});
    ASSERT_FALSE(bad_level.ok());
    EXPECT_EQ(bad_level.error(), "PNG encoding failed: unsupported compression level 13");
}

TEST(PngEncoder, ThePayloadIsStandardPaddedBase64OfThePngFile) {
    const RgbaImage image = noisy_image(5, 3, 3);
    auto payload = encode_png_base64(image);
    ASSERT_TRUE(payload.ok()) << payload.error();
    // The signature's 8 bytes fill ten Base64 characters and four bits of the eleventh. The other
    // two bits come from the IHDR length, whose first byte is 0, so the "o" is fixed too.
    EXPECT_EQ(payload.value().rfind("iVBORw0KGgo", 0), 0U) << "starts with the PNG signature";
    EXPECT_EQ(payload.value().size() % 4, 0U);
    auto bytes = base64_decode(payload.value());
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    auto decoded = test::read_png(bytes.value().data(), bytes.value().size());
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_TRUE(std::equal(decoded.rgba.begin(), decoded.rgba.end(), image.pixels.begin()));
}

}  // namespace
}  // namespace quillframe
