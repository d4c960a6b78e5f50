/*
 * Checks the JSON text that err_with and err_with2 build from an error key and one or two named
 * values. Where spacing and member order count, the whole text is compared; where escaping counts,
 * the text is parsed back and the values are compared. Parsing as Ordered keeps the members in the
 * order of the text, which the default nlohmann::json would sort by name.
 */
#include "i18n_error.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

namespace quillframe {
namespace {

using Ordered = nlohmann::ordered_json;

TEST(ErrWith, EncodesCompactJsonWithKeyThenParams) {
    EXPECT_EQ(err_with("errors.invalidPngBase64", "error", "bad padding"),
              R"({"key":"errors.invalidPngBase64","params":{"error":"bad padding"}})");
}

TEST(ErrWith2, KeepsParametersInTheOrderGiven) {
    // Alphabetical order would put "path" first; the caller's order must survive.
    EXPECT_EQ(err_with2("errors.export.writeFailed", "reason", "disk full", "path", "/tmp/a.png"),
              R"({"key":"errors.export.writeFailed","params":{"reason":"disk full","path":"/tmp/a.png"}})");
}

TEST(ErrWith, KeepsNumericLookingValuesAsText) {
    const auto decoded = nlohmann::json::parse(err_with2("errors.x", "status", "404", "ok", "true"));

    // The comparison is with a string, so a value turned into the number 404 would fail here.
    EXPECT_EQ(decoded["params"]["status"], "404");
    EXPECT_EQ(decoded["params"]["ok"], "true");
}

TEST(ErrWith, EscapesQuotesBackslashesControlsAndUnicodeSoTheTextParsesBack) {
    // Besides quotes, backslashes and control characters, the value holds UTF-8 sequences of two,
    // three and four bytes.
    const std::string value = "say \"hi\" in C:\\temp\n\ttab \x01 caf\xc3\xa9 \xe2\x80\xa8 \xf0\x9f\x93\xb7 </script>";
    const std::string name = "we\"ird\\name";
    const std::string key = "errors.\"quoted\"";

    const std::string encoded = err_with(key, name, value);

    EXPECT_EQ(encoded.find('\n'), std::string::npos) << encoded;
    EXPECT_NE(encoded.find(R"(say \"hi\" in C:\\temp\n\ttab \u0001 )"), std::string::npos) << encoded;
    const auto decoded = Ordered::parse(encoded);
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded.begin().key(), "key");
    EXPECT_EQ(decoded["key"], key);
    ASSERT_EQ(decoded["params"].size(), 1u);
    EXPECT_EQ(decoded["params"][name], value);
}

TEST(ErrWith2, RoundTripsBothParametersThroughAJsonParser) {
    const auto decoded = Ordered::parse(
        err_with2("errors.upload.sftpConnectFailed", "host", "h\xc3\xb6st \"1\"", "error", "timed out after 30s\\n"));

    const Ordered expected = {{"key", "errors.upload.sftpConnectFailed"},
                              {"params", {{"host", "h\xc3\xb6st \"1\""}, {"error", "timed out after 30s\\n"}}}};
    EXPECT_EQ(decoded, expected);
    EXPECT_EQ(decoded["params"].begin().key(), "host");
}

TEST(ErrWith, ASystemTextThatIsNotUtf8StillYieldsParsableJson) {
    std::string encoded;
    ASSERT_NO_THROW(encoded = err_with("errors.io", "error", "Fichier introuvable \xe9"));

    const auto decoded = nlohmann::json::parse(encoded);
    EXPECT_EQ(decoded["key"], "errors.io");
    // The lone byte 0xE9 opens a three-byte sequence that never follows, so it comes back as
    // U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(decoded["params"]["error"], "Fichier introuvable \xef\xbf\xbd");
}

}  // namespace
}  // namespace quillframe
