/*
 * Checks clipboard_fingerprint, which sums up an image as its size and a hash in hex. One test
 * uses images small enough for every byte to count, the other a 3840x2160 image of which only some
 * bytes are read; both change single bytes and see whether the text changes.
 */
#include "imaging/clipboard_fingerprint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace quillframe {
namespace {

TEST(ClipboardFingerprint, HashesEveryByteOfASmallImage) {
    // Worked by hand: FNV-1a over the numbers 1, 1, 4 and the bytes 0, 0, 0, 0.
    std::uint32_t hash = 2166136261U;
    // The first three numbers are width, height and byte count, followed by the four pixel bytes.
    // Unsigned multiplication wraps modulo 2 to the power 32, as the hash needs.
    for (std::uint32_t value : {1U, 1U, 4U, 0U, 0U, 0U, 0U}) hash = (hash ^ value) * 16777619U;
    char expected[16];
    std::snprintf(expected, sizeof expected, "1x1:%x", hash);
    EXPECT_EQ(clipboard_fingerprint(1, 1, std::vector<std::uint8_t>(4, 0)), expected);

    std::vector<std::uint8_t> pixels(64 * 64 * 4, 7);
    const std::string before = clipboard_fingerprint(64, 64, pixels);
    pixels[9000] = 8;  // every byte counts up to 64 KiB
    EXPECT_NE(clipboard_fingerprint(64, 64, pixels), before);
    // Both shapes take the same 16384 bytes, so only the dimensions can tell them apart.
    EXPECT_NE(clipboard_fingerprint(32, 128, pixels), clipboard_fingerprint(64, 64, pixels));
}

TEST(ClipboardFingerprint, SamplesALargeImageAtItsEdgesMiddleAndSpreadPoints) {
    const std::uint32_t width = 3840;
    const std::uint32_t height = 2160;
    std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4, 0);
    const std::string blank = clipboard_fingerprint(width, height, pixels);
    EXPECT_TRUE(blank.starts_with("3840x2160:"));

    const std::size_t length = pixels.size();
    // The image has 33177600 bytes; the list takes the first, the last and the middle one, and
    // 2047 and 2048 near the start.
    for (std::size_t sampled : {std::size_t{0}, std::size_t{2047}, length - 1, length / 2, std::size_t{2048}}) {
        auto changed = pixels;
        changed[sampled] = 1;
        EXPECT_NE(clipboard_fingerprint(width, height, changed), blank) << sampled;
    }
    // Middle bytes fall between the 61440 spread samples (about 540 bytes apart here).
    auto unsampled = pixels;
    unsampled[2049] = 1;
    EXPECT_EQ(clipboard_fingerprint(width, height, unsampled), blank);
}

}  // namespace
}  // namespace quillframe
