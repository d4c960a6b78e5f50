#include "util/base64.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quillframe
