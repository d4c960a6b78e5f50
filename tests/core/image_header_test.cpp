/*
 * Checks that the size and format of an image are judged before its pixels are decoded, so that a
 * tiny file claiming a huge picture is refused. The helpers assemble PNG, JPEG, BMP and WebP
 * headers byte by byte with any size, while GdkPixbuf supplies real files for the cases that must
 * open. The same oversized inputs go first to admit_image, then to decode_image and last through
 * the plugin:image|from_bytes command. Refusals from admit_image and the command are compared by
 * their full message.
 */
#include "imaging/image_header.h"
#include "imaging/image_decoder.h"
#include "inline_commands.h"
#include "shell/image_resources.h"
#include "util/base64.h"
#include "util/gobject_ptr.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillframe {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Highest byte first, as PNG stores its numbers: 7680 is 0x1E00 and becomes 00 00 1E 00.
void put_big_endian(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Lowest byte first, and only `count` bytes: 54 in four bytes becomes 36 00 00 00. Higher bytes of
// a larger value are dropped.
void put_little_endian(Bytes& out, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void put_text(Bytes& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

void put_chunk(Bytes& out, std::string_view type, const Bytes& data) {
    put_big_endian(out, static_cast<std::uint32_t>(data.size()));
    // Marked after the length field, because a PNG chunk's checksum covers its type and data but
    // not its length. The length in turn counts the data alone.
    const std::size_t start = out.size();
    put_text(out, type);
    out.insert(out.end(), data.begin(), data.end());
    put_big_endian(out, static_cast<std::uint32_t>(libdeflate_crc32(0, out.data() + start, out.size() - start)));
}

/// A well-formed PNG of a few dozen bytes whose header claims `width` × `height` RGBA pixels:
/// the compressed data holds one row of zeros, so a decoder that trusts the header allocates
/// the whole image before it finds out.
Bytes png_claiming(std::uint32_t width, std::uint32_t height) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put_big_endian(header, width);
    put_big_endian(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
    put_chunk(png, "IHDR", header);
    // A PNG row is one filter byte followed by four bytes a pixel, so a width of 30000 gives
    // 120001 zeros, which compress to very little.
    const Bytes row(std::size_t{width} * 4 + 1, 0);
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(9);
    // The buffer starts at the worst-case size so that the compressor has room, then shrinks to
    // the length actually written.
    Bytes data(libdeflate_zlib_compress_bound(compressor, row.size()));
    data.resize(libdeflate_zlib_compress(compressor, row.data(), row.size(), data.data(), data.size()));
    libdeflate_free_compressor(compressor);
    put_chunk(png, "IDAT", data);
    put_chunk(png, "IEND", {});
    return png;
}

/// A baseline JPEG start: SOI, an APP0 segment, then a frame header claiming the size.
Bytes jpeg_claiming(std::uint32_t width, std::uint32_t height) {
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 'J', 'F', 0xFF, 0xFF, 0xC0, 0x00, 0x11, 0x08};
    // A JPEG frame header holds the height before the width, each as two bytes with the high one
    // first: 30000 is 0x7530, written 75 30. Sizes must therefore stay below 65536.
    jpeg.insert(jpeg.end(), {static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
                             static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width)});
    // The zeros provide the rest of the 17 bytes that the frame segment announces.
    jpeg.insert(jpeg.end(), 12, 0);
    return jpeg;
}

// Builds the 14-byte file header and the 40-byte info header, hence 54 for the file size and the
// pixel offset. No pixels follow.
Bytes bmp_claiming(std::int32_t width, std::int32_t height) {
    Bytes bmp;
    put_text(bmp, "BM");
    put_little_endian(bmp, 54, 4);
    put_little_endian(bmp, 0, 4);
    put_little_endian(bmp, 54, 4);
    put_little_endian(bmp, 40, 4);
    put_little_endian(bmp, static_cast<std::uint32_t>(width), 4);
    // A negative height marks rows stored from the top down. The cast keeps the bit pattern, so
    // -480 becomes 0xFFFFFE20.
    put_little_endian(bmp, static_cast<std::uint32_t>(height), 4);
    put_little_endian(bmp, 1, 2);
    put_little_endian(bmp, 24, 2);
    bmp.resize(54, 0);
    return bmp;
}

// The RIFF size of 22 counts what follows it: 4 for WEBP, 8 for the chunk's name and length, and
// 10 for its payload.
Bytes webp_extended_claiming(std::uint32_t width, std::uint32_t height) {
    Bytes webp;
    put_text(webp, "RIFF");
    put_little_endian(webp, 22, 4);
    put_text(webp, "WEBPVP8X");
    put_little_endian(webp, 10, 4);
    put_little_endian(webp, 0, 4);
    // The extended header stores each side less one in 24 bits, so 300 is written as 299, or 2B 01
    // 00. A side of zero cannot be expressed.
    put_little_endian(webp, width - 1, 3);
    put_little_endian(webp, height - 1, 3);
    return webp;
}

Bytes webp_lossless_claiming(std::uint32_t width, std::uint32_t height) {
    Bytes webp;
    put_text(webp, "RIFF");
    put_little_endian(webp, 22, 4);
    put_text(webp, "WEBPVP8L");
    put_little_endian(webp, 10, 4);
    webp.push_back(0x2F);
    // Each side less one takes 14 bits, with the width in the low ones: 1000 × 16 gives 999 + 15 *
    // 16384 = 246759. Sides must lie between 1 and 16384.
    put_little_endian(webp, (width - 1) | ((height - 1) << 14), 4);
    webp.resize(30, 0);
    return webp;
}

// Cuts a file short. A PNG cut to 20 bytes keeps the signature (8), the first chunk's length and
// type (8) and the width (4), but loses the height. A count beyond the size would pad with zeros
// instead.
Bytes first_bytes(Bytes bytes, std::size_t count) {
    bytes.resize(count);
    return bytes;
}

Bytes text_bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

const Bytes kSvgBomb = text_bytes(
    R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="30000" height="30000"><rect width="30000" height="30000"/></svg>)");
/// A little-endian TIFF whose first directory claims 30000 × 30000.
const Bytes kTiffBomb = {'I',  'I', 42, 0,    8,    0, 0, 0, 2, 0, 0x00, 0x01, 3,    0, 1, 0, 0, 0, 0x30,
                         0x75, 0,   0,  0x01, 0x01, 3, 0, 1, 0, 0, 0,    0x30, 0x75, 0, 0, 0, 0, 0, 0};

Bytes encoded_by_pixbuf(const char* format, int width, int height) {
    GObjectPtr<GdkPixbuf> image(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height));
    // The colour is given as R, G, B, A; this image has no alpha channel, so only 33 66 99 is
    // stored.
    gdk_pixbuf_fill(image.get(), 0x336699ff);
    gchar* buffer = nullptr;
    gsize size = 0;
    EXPECT_TRUE(gdk_pixbuf_save_to_buffer(image.get(), &buffer, &size, format, nullptr, nullptr));
    Bytes bytes(buffer, buffer + size);
    // The buffer belongs to the caller and comes from GLib, so it is copied into the vector and
    // released with g_free.
    g_free(buffer);
    return bytes;
}

TEST(ImageHeader, ReadsTheSizeOfEveryFormatTheAppOpens) {
    const struct {
        const char* name;
        Bytes bytes;
        ImageFormat format;
        std::uint32_t width;
        std::uint32_t height;
    } cases[] = {
        {"png", encoded_by_pixbuf("png", 7, 3), ImageFormat::Png, 7, 3},
        {"jpeg", encoded_by_pixbuf("jpeg", 9, 5), ImageFormat::Jpeg, 9, 5},
        {"bmp", encoded_by_pixbuf("bmp", 6, 4), ImageFormat::Bmp, 6, 4},
        {"bmp top-down", bmp_claiming(640, -480), ImageFormat::Bmp, 640, 480},
        {"webp extended", webp_extended_claiming(300, 200), ImageFormat::Webp, 300, 200},
        {"webp lossless", webp_lossless_claiming(1000, 16), ImageFormat::Webp, 1000, 16},
        {"8K png", png_claiming(7680, 4320), ImageFormat::Png, 7680, 4320},
    };
    // The top-down BMP must report 480 rows, not -480. The 8K PNG passes although it holds a
    // single row of data, because only its header counts here.
    for (const auto& c : cases) {
        auto header = admit_image(c.bytes);
        ASSERT_TRUE(header.ok()) << c.name << ": " << header.error();
        EXPECT_EQ(header.value().format, c.format) << c.name;
        EXPECT_EQ(header.value().width, c.width) << c.name;
        EXPECT_EQ(header.value().height, c.height) << c.name;
    }
}

TEST(ImageHeader, RefusesBombsAndForeignFormatsFromTheHeaderAlone) {
    const std::string unsupported = "Unsupported image format: Quillframe opens PNG, JPEG, BMP and WebP images";
    const struct {
        const char* name;
        Bytes bytes;
        std::string error;
    } cases[] = {
        {"png 30000²", png_claiming(30000, 30000),
         "The image is too large to open: 30000 × 30000 pixels (at most 32767 pixels a side and 134 million pixels)"},
        {"png 16384²", png_claiming(16384, 16384),
         "The image is too large to open: 16384 × 16384 pixels (at most 32767 pixels a side and 134 million pixels)"},
        {"png one long side", png_claiming(40000, 1),
         "The image is too large to open: 40000 × 1 pixels (at most 32767 pixels a side and 134 million pixels)"},
        {"jpeg 30000²", jpeg_claiming(30000, 30000),
         "The image is too large to open: 30000 × 30000 pixels (at most 32767 pixels a side and 134 million pixels)"},
        {"bmp 30000²", bmp_claiming(30000, 30000),
         "The image is too large to open: 30000 × 30000 pixels (at most 32767 pixels a side and 134 million pixels)"},
        {"webp 16384²", webp_extended_claiming(16384, 16384),
         "The image is too large to open: 16384 × 16384 pixels (at most 32767 pixels a side and 134 million pixels)"},
        {"png of no pixels", png_claiming(0, 10), "The image has no pixels"},
        {"svg", kSvgBomb, unsupported},
        {"tiff", kTiffBomb, unsupported},
        {"gif", text_bytes("GIF89a\x30\x75\x30\x75"), unsupported},
        {"png cut in its header", first_bytes(png_claiming(10, 10), 20), "The PNG header is damaged or incomplete"},
        {"jpeg without a frame", Bytes{0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02}, "The JPEG header is damaged or incomplete"},
        {"bmp of negative width", bmp_claiming(-5, 5), "The BMP header is damaged or incomplete"},
        {"empty", Bytes{}, "The image data is empty"},
    };
    // The cases reach the two limits separately. 16384 × 16384 has allowed sides but about 268
    // million pixels, while 40000 × 1 has few pixels but too long a side.
    for (const auto& c : cases) {
        auto header = admit_image(c.bytes);
        ASSERT_FALSE(header.ok()) << c.name;
        EXPECT_EQ(header.error(), c.error) << c.name;
    }
}

TEST(ImageHeader, LimitsAllowAnEightKCaptureAndThreeSideBySide) {
    EXPECT_TRUE(check_image_size(7680, 4320).ok());
    // This is 23040 × 4320, or 99,532,800 pixels.
    EXPECT_TRUE(check_image_size(3 * 7680, 4320).ok());
    // With the side of 32767 that the messages name, this is 134,213,632 pixels and still fits,
    // while the 134,235,396 of 11586 × 11586 below do not. The limit lies between the two.
    EXPECT_TRUE(check_image_size(kMaxImageSide, 4096).ok());
    EXPECT_FALSE(check_image_size(kMaxImageSide + 1, 1).ok());
    EXPECT_FALSE(check_image_size(11586, 11586).ok());  // just over the pixel count
}

TEST(ImageDecoding, TheCoreDecoderRefusesTheBombsBeforeDecoding) {
    for (const Bytes& bomb : {png_claiming(30000, 30000), jpeg_claiming(30000, 30000), kSvgBomb, kTiffBomb}) {
        auto image = decode_image(bomb);
        ASSERT_FALSE(image.ok());
        // Two messages are possible because the PNG and JPEG fail on their size, while the SVG and
        // TIFF fail on their format.
        EXPECT_TRUE(image.error().starts_with("The image is too large to open") ||
                    image.error().starts_with("Unsupported image format"))
            << image.error();
    }
    // A BMP goes through the pixbuf loader of its own type.
    auto bmp = decode_image(encoded_by_pixbuf("bmp", 2, 2));
    ASSERT_TRUE(bmp.ok()) << bmp.error();
    EXPECT_EQ(bmp.value().width, 2u);
    // BMP keeps colours exactly, so the first pixel must be the fill colour, with an opaque alpha
    // added.
    EXPECT_EQ((std::vector<std::uint8_t>(bmp.value().pixels.data(), bmp.value().pixels.data() + 4)),
              (std::vector<std::uint8_t>{0x33, 0x66, 0x99, 0xFF}));
}

TEST(ImageServices, FromBytesRefusesBombsWithAClearErrorAndKeepsNothing) {
    // Worker and main steps run at once on this thread, so each command has replied by the time
    // run_command returns.
    test::InlineScheduler scheduler;
    CommandTable table(scheduler);
    ImageResources images;
    register_image_services(table, images);
    const struct {
        Bytes bytes;
        std::string error;
    } cases[] = {
        {png_claiming(30000, 30000),
         "The image is too large to open: 30000 × 30000 pixels (at most 32767 pixels a side and 134 million pixels)"},
        {png_claiming(16384, 16384),
         "The image is too large to open: 16384 × 16384 pixels (at most 32767 pixels a side and 134 million pixels)"},
        {kSvgBomb, "Unsupported image format: Quillframe opens PNG, JPEG, BMP and WebP images"},
        {kTiffBomb, "Unsupported image format: Quillframe opens PNG, JPEG, BMP and WebP images"},
    };
    for (const auto& c : cases) {
        auto rid = test::run_command(table, "plugin:image|from_bytes", {{"bytes", base64_encode(c.bytes)}});
        ASSERT_FALSE(rid.ok());
        EXPECT_EQ(rid.error(), c.error);
    }
    // The check comes before the JPEG is opened, which would add an image of its own.
    EXPECT_EQ(images.count(), 0u);
    // A JPEG still opens, through the JPEG loader.
    auto jpeg = test::run_command(table, "plugin:image|from_bytes",
                                  {{"bytes", base64_encode(encoded_by_pixbuf("jpeg", 5, 4))}});
    ASSERT_TRUE(jpeg.ok()) << jpeg.error();
    // Only the size is compared, since JPEG compression does not keep pixel values exactly.
    EXPECT_EQ(test::run_command(table, "plugin:image|size", {{"rid", jpeg.value()}}).value(),
              (Json{{"width", 5}, {"height", 4}}));
}

}  // namespace
}  // namespace quillframe
