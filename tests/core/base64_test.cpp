/*
 * Checks the encoder, the one-shot decoder and the streaming Base64Reader against each other and
 * against fixed texts. Only canonical, padded text of the standard alphabet is accepted, and
 * errors give the symbol's code and its offset in the text. The reader checks the length when
 * opened but reports a bad symbol only from the read that reaches it. It hands out the decoded
 * bytes in pieces of the caller's buffer size and can be rewound to start again.
 */
#include "util/base64.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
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
    // Covers the 256 byte values, so both alphabet symbols beyond letters and digits turn up too.
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(base64_decode(base64_encode(all)).value(), all);
}

TEST(Base64, RefusesEverythingButCanonicalPaddedStandardText) {
    // "Zh==" and "Zm9=" have the right shape but set bits that no output byte uses: h is 33, or
    // 100001, and the last four bits must be zero when one byte is encoded. The canonical text is
    // "Zg==". "Zg==Zg==" has padding before its last group.
    for (const char* text : {"Zg", "Zg=", "Zh==", "Zm9=", "Zm9v====", "Zm-v", "Zm_v", "Zm9v\n", "=Zm9", "Zg==Zg=="}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(base64_decode(text).ok());
    }
}

TEST(Base64, NamesTheFirstBadSymbolAndItsOffset) {
    // Long enough that the bad symbol sits in a whole group far from the end, and in the tail.
    std::string long_text = base64_encode(std::vector<std::uint8_t>(3000, 0xA5));
    // The 3000 bytes encode to 4000 symbols, so offset 2001 is the second symbol of group 500. The
    // other bad symbol sits in the same group, and the earlier one has to be reported.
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
        // Cut short because one of the texts is 4000 symbols long.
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
        // A fixed seed and unsigned wrap-around give the same varied bytes on every run.
        state = state * 1103515245U + 12345U;
        b = static_cast<std::uint8_t>(state >> 16);
    }
    // 2^20 leaves a remainder of 1 when divided by 3, so trimming 0, 1 or 2 bytes gives remainders
    // 1, 0 and 2, and with them two, no and one padding symbols.
    for (std::size_t trim : {0, 1, 2}) {
        const std::span<const std::uint8_t> part(bytes.data(), bytes.size() - trim);
        auto decoded = base64_decode(base64_encode(part));
        ASSERT_TRUE(decoded.ok());
        EXPECT_TRUE(std::equal(part.begin(), part.end(), decoded.value().begin(), decoded.value().end()));
    }
}

TEST(Base64Reader, ReadInAnyPieceSizeGivesTheWholeDecodingAndRewinds) {
    std::vector<std::uint8_t> bytes(10007);
    // i * 7 alone repeats after 256 bytes; adding i >> 8 makes the blocks differ, so a piece
    // copied from the wrong block is noticed.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
    for (std::size_t trim : {0, 1, 2}) {
        const std::span<const std::uint8_t> part(bytes.data(), bytes.size() - trim);
        const std::string text = base64_encode(part);
        // Sizes 1 and 2 are smaller than a decoded group of three bytes, 4 and 5 split groups at
        // changing places, 3000 holds whole groups, and 20000 exceeds the entire output.
        for (std::size_t piece : {1, 2, 4, 5, 3000, 20000}) {
            SCOPED_TRACE("trim " + std::to_string(trim) + ", piece " + std::to_string(piece));
            auto reader = Base64Reader::open(text);
            ASSERT_TRUE(reader.ok());
            EXPECT_EQ(reader.value().size(), part.size());
            for (int pass = 0; pass < 2; ++pass) {
                std::vector<std::uint8_t> out;
                std::vector<std::uint8_t> buffer(piece);
                while (reader.value().remaining() > 0) {
                    auto read = reader.value().read(buffer);
                    ASSERT_TRUE(read.ok());
                    // A read that succeeds with no bytes while some remain would keep this loop
                    // running forever.
                    ASSERT_GT(read.value(), 0u);
                    out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(read.value()));
                }
                // Reading at the end is not an error; it gives 0 bytes.
                EXPECT_EQ(reader.value().read(buffer).value(), 0u);
                EXPECT_TRUE(std::equal(part.begin(), part.end(), out.begin(), out.end()));
                reader.value().rewind();
            }
        }
    }
}

TEST(Base64Reader, ABadSymbolStopsTheReadThatReachesIt) {
    std::string text = base64_encode(std::vector<std::uint8_t>(300, 1));
    // The 300 bytes make 400 symbols. The first read of 150 bytes needs symbols 0 to 199 and
    // succeeds; the second needs 200 to 399 and meets the bad one at 250.
    text[250] = '*';
    auto reader = Base64Reader::open(text);
    ASSERT_TRUE(reader.ok());
    std::vector<std::uint8_t> buffer(150);
    ASSERT_TRUE(reader.value().read(buffer).ok());
    auto second = reader.value().read(buffer);
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error(), "Invalid symbol 42, offset 250.");
    EXPECT_EQ(Base64Reader::open("Zm9v=").error(), "Invalid input length.");
}

}  // namespace
}  // namespace quillframe
