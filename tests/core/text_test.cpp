/*
 * Checks ascii_lower and trim on fixed inputs, including bytes outside ASCII and text that is all
 * whitespace.
 */
#include "util/text.h"

#include <gtest/gtest.h>

namespace quillframe {
namespace {

TEST(AsciiLower, LowersOnlyAsciiLetters) {
    EXPECT_EQ(ascii_lower("Content-Type: GNOME"), "content-type: gnome");
    // UTF-8 bytes of "ÄÖ" stay as they are, whatever the process locale says.
    EXPECT_EQ(ascii_lower("X\xC3\x84\xC3\x96Z"), "x\xC3\x84\xC3\x96z");
}

TEST(Trim, DropsTheEdgesOnly) {
    struct Case {
        std::string_view text;
        std::string_view whitespace;
        std::string_view expected;
    };
    // The second column is the complete set to strip: with just a space in it, the newlines at the
    // edges of the fifth text stop trimming at once.
    const Case cases[] = {
        {" \t a b \r\n\f\v", kAsciiWhitespace, "a b"}, {"   ", kAsciiWhitespace, ""}, {"", kAsciiWhitespace, ""},
        {"plain", kAsciiWhitespace, "plain"},          {"\n x \n", " ", "\n x \n"},   {"--a--", "-", "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(trim(c.text, c.whitespace), c.expected) << '"' << c.text << '"';
}

}  // namespace
}  // namespace quillframe
