/*
 * Checks how a JSON record becomes file dialog options, and how a file extension becomes a glob
 * pattern that matches in either letter case.
 */
#include "shell/dialog_options.h"

#include <gtest/gtest.h>

namespace quillframe {
namespace {

TEST(DialogOptions, ReadsTheSaveDialogsRecord) {
    auto options = parse_dialog_options(
        Json::parse(R"({"defaultPath":"quillframe-1.png","filters":[{"name":"PNG","extensions":["png"]}]})"));
    ASSERT_TRUE(options.ok()) << options.error();
    EXPECT_EQ(options.value().default_path, "quillframe-1.png");
    ASSERT_EQ(options.value().filters.size(), 1u);
    EXPECT_EQ(options.value().filters[0].name, "PNG");
    EXPECT_EQ(options.value().filters[0].extensions, std::vector<std::string>{"png"});
    // The record does not mention this field, so the default applies.
    EXPECT_FALSE(options.value().multiple);
    // Every field is optional, and null counts as an empty record.
    EXPECT_TRUE(parse_dialog_options(Json(nullptr)).ok());
    EXPECT_TRUE(parse_dialog_options(Json::object()).ok());
}

TEST(DialogOptions, RefusesMalformedRecords) {
    // Each text breaks one rule: the root is not an object, a field has the wrong type, a filter
    // lacks its extensions, or an extension is a number or empty.
    for (const char* text : {R"("x")", R"({"title":5})", R"({"filters":{}})", R"({"filters":[{"name":"PNG"}]})",
                             R"({"filters":[{"name":"PNG","extensions":[1]}]})",
                             R"({"filters":[{"name":"PNG","extensions":[""]}]})", R"({"multiple":"yes"})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse_dialog_options(Json::parse(text)).ok());
    }
}

TEST(DialogOptions, ExtensionPatternsIgnoreLetterCase) {
    EXPECT_EQ(extension_pattern("png"), "*.[pP][nN][gG]");
    EXPECT_EQ(extension_pattern("JPeg"), "*.[jJ][pP][eE][gG]");
    EXPECT_EQ(extension_pattern("tar.gz"), "*.[tT][aA][rR].[gG][zZ]");
    // Inside a longer extension a star is bracketed to match itself; only a lone star stays a
    // wildcard.
    EXPECT_EQ(extension_pattern("a*"), "*.[aA][*]");
    EXPECT_EQ(extension_pattern("*"), "*");
}

}  // namespace
}  // namespace quillframe
