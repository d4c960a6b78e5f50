#include "util/base64.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quillframe {
namespace {

TEST(Base64, RoundTripsEveryTailLengthWithTheRfcVectors) {
    const struct {
        const char* plain;
        const char* encoded;
    } vectors[] = {{"", ""},
                   {"f", "Zg=="},
                   {"fo", "Zm8="},
                   {"foo", "Zm9v"},
                   {"foob", "Zm9vYg=="},
                   {"fooba", "Zm9vYmE="},
                   {"foobar", "Zm9vYmFy"}};
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.plain);
        const std::string plain = v.plain;
        const std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
        EXPECT_EQ(base64_encode(bytes), v.encoded);
        auto decoded = base64_decode(v.encoded);
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ(decoded.value(), bytes);
    }
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(base64_decode(base64_encode(all)).value(), all);
}

TEST(Base64, RefusesEverythingButCanonicalPaddedStandardText) {
    for (const char* text : {"Zg", "Zg=", "Zh==", "Zm9=", "Zm9v====", "Zm-v", "Zm_v", "Zm9v\n", "=Zm9", "Zg==Zg=="}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(base64_decode(text).ok());
    }
}

TEST(Base64, NamesTheFirstBadSymbolAndItsOffset) {
    // Long enough that the bad symbol sits in a whole group far from the end, and in the tail.
    std::string long_text = base64_encode(std::vector<std::uint8_t>(3000, 0xA5));
    long_text[2001] = '-';
    long_text[2003] = '*';
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"Zm-v", "Invalid symbol 45, offset 2."},
        {"=Zm9", "Invalid symbol 61, offset 0."},
        {"Zm9vZ.==", "Invalid symbol 46, offset 5."},
        {"Zm9vYm!=", "Invalid symbol 33, offset 6."},
        {"Zh==", "Invalid last symbol 104, offset 1."},
        {"Zm9=", "Invalid last symbol 57, offset 2."},
        {"Zg", "Invalid input length."},
        {"Zm9v====", "Invalid padding."},
        {long_text, "Invalid symbol 45, offset 2001."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 16));
        auto decoded = base64_decode(c.text);
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error(), c.error);
    }
}

TEST(Base64, DecodesALargePayloadByteForByte) {
    std::vector<std::uint8_t> bytes(1 << 20);
    std::uint32_t state = 12345;
    for (auto& b : bytes) {
        state = state * 1103515245U + 12345U;
        b = static_cast<std::uint8_t>(state >> 16);
    }
    for (std::size_t trim : {0, 1, 2}) {
        const std::span<const std::uint8_t> part(bytes.data(), bytes.size() - trim);
        auto decoded = base64_decode(base64_encode(part));
        ASSERT_TRUE(decoded.ok());
        EXPECT_TRUE(std::equal(part.begin(), part.end(), decoded.value().begin(), decoded.value().end()));
    }
}

}  // namespace
}  // namespace quillframe
