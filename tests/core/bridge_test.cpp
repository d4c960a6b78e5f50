/*
 * Checks how a command message from the page is decoded. Three tests hand ready-made JSON and a
 * fixed token to decode_bridge_message, covering the token check, the command name and the
 * defaults for args and label; the last starts a step earlier, evaluating JavaScript source and
 * passing the resulting value to read_bridge_message. Two kinds of failure are kept apart: a
 * missing or wrong token gives exactly kForeignPageError, while a bad message with the right token
 * gives some other text.
 */
#include "shell/bridge.h"

#include "shell/command_table.h"
#include "util/gobject_ptr.h"

#include <gtest/gtest.h>

#include <string>

namespace quillframe {
namespace {

// The cases below depend on its form: 32 characters, so substr(0, 31) plus one character keeps the
// length; a last character other than d; and lower-case letters, so the upper-case spelling
// differs.
const std::string kToken = "3f9c2a71d04e4b8e9a1c5d7e2b6f8a0c";

TEST(DecodeBridgeMessage, RefusesAMessageWithoutTheExactToken) {
    const struct {
        const char* name;
        Json message;
    } cases[] = {
        {"token missing", {{"cmd", "capture_full"}}},
        {"token not a string", {{"token", 42}, {"cmd", "capture_full"}}},
        {"token empty", {{"token", ""}, {"cmd", "capture_full"}}},
        {"token of the same length, one byte off", {{"token", kToken.substr(0, 31) + "d"}, {"cmd", "capture_full"}}},
        {"token a prefix", {{"token", kToken.substr(0, 16)}, {"cmd", "capture_full"}}},
        {"token with extra bytes", {{"token", kToken + "0"}, {"cmd", "capture_full"}}},
        {"token in another case", {{"token", "3F9C2A71D04E4B8E9A1C5D7E2B6F8A0C"}, {"cmd", "capture_full"}}},
        {"message not an object", Json::array({kToken, "capture_full"})},
        {"message null", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = decode_bridge_message(c.message, kToken);

        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error(), kForeignPageError);
    }
}

TEST(DecodeBridgeMessage, RefusesAMessageWithoutACommandName) {
    for (const Json& cmd : {Json(), Json(""), Json(7), Json::object()}) {
        SCOPED_TRACE(cmd.dump());
        Json message = {{"token", kToken}, {"args", Json::object()}};
        // A null entry stands for a message with no cmd key at all; the other three send the key
        // with an unusable value.
        if (!cmd.is_null()) message["cmd"] = cmd;

        const auto decoded = decode_bridge_message(message, kToken);

        ASSERT_FALSE(decoded.ok());
        // The token matched, so the page must not be called foreign; the text has to name cmd
        // instead.
        EXPECT_NE(decoded.error(), kForeignPageError);
        EXPECT_NE(decoded.error().find("cmd"), std::string::npos) << decoded.error();
    }
}

TEST(DecodeBridgeMessage, DefaultsArgsToAnEmptyObjectAndTheLabelToMain) {
    const struct {
        const char* name;
        Json extra;
        Json args;
        const char* label;
    } cases[] = {
        {"nothing else", Json::object(), Json::object(), "main"},
        {"args null", {{"args", nullptr}}, Json::object(), "main"},
        {"label not a string", {{"label", 3}}, Json::object(), "main"},
        {"args and label given",
         {{"args", {{"pngBase64", "iVBOR"}}}, {"label", "capture-overlay"}},
         {{"pngBase64", "iVBOR"}},
         "capture-overlay"},
        // Left for the dispatcher, which refuses it naming the command and the argument.
        {"args not an object", {{"args", Json::array({1})}}, Json::array({1}), "main"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json message = {{"token", kToken}, {"cmd", "set_pending_capture"}};
        // update adds or replaces top-level keys, so each case states only what differs from the
        // bare token and command.
        message.update(c.extra);

        const auto decoded = decode_bridge_message(message, kToken);

        ASSERT_TRUE(decoded.ok()) << decoded.error();
        EXPECT_EQ(decoded.value().command, "set_pending_capture");
        EXPECT_EQ(decoded.value().args, c.args);
        EXPECT_EQ(decoded.value().window_label, c.label);
    }
}

TEST(ReadBridgeMessage, ReadsThePageObjectAndCallsNonJsonMalformedRatherThanForeign) {
    GObjectPtr<JSCContext> context(jsc_context_new());
    // JavaScript source, not JSON: the keys are unquoted, and each case adds its args expression
    // before the closing brackets. The doubled backslashes in the cases leave the surrogate
    // escapes for the JavaScript engine to read.
    const std::string message_start = "({token: '" + kToken + "', label: 'capture-overlay', cmd: 'write_text', args: ";
    const struct {
        std::string args;
        const char* error;
    } cases[] = {
        {"{text: 'a\\ud800b'}",
         "Malformed command request: an argument holds a lone UTF-16 surrogate, which is not valid Unicode text"},
        {"{text: '\\udc00'}",
         "Malformed command request: an argument holds a lone UTF-16 surrogate, which is not valid Unicode text"},
        {"{size: 10n}", "Malformed command request: the message is not valid JSON"},
        {"{text: '\\ud83d\\ude00', gone: undefined}", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        GObjectPtr<JSCValue> message(jsc_context_evaluate(context.get(), (message_start + c.args + "})").c_str(), -1));

        auto call = read_bridge_message(message.get(), kToken);

        if (c.error != nullptr) {
            ASSERT_FALSE(call.ok());
            EXPECT_EQ(call.error(), c.error);
            continue;
        }
        ASSERT_TRUE(call.ok()) << call.error();
        EXPECT_EQ(call.value().command, "write_text");
        EXPECT_EQ(call.value().window_label, "capture-overlay");
        // The pair d83d de00 joins into U+1F600, which is F0 9F 98 80 in UTF-8, and the undefined
        // property is gone, as JSON has no undefined.
        EXPECT_EQ(call.value().args, (Json{{"text", "\xF0\x9F\x98\x80"}}));
    }
    GObjectPtr<JSCValue> foreign(jsc_context_evaluate(context.get(), "({token: 'guess', cmd: 'quit_app'})", -1));
    auto refused = read_bridge_message(foreign.get(), kToken);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), kForeignPageError);
}

}  // namespace
}  // namespace quillframe
