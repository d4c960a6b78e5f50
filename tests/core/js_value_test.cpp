/*
 * Checks both directions between JavaScriptCore values and Json, with JSON.stringify and the JSON
 * reader as the yardstick. Going in, a script's value passes through json_from_js and must match
 * its parsed stringified text, or fail with an exact error. Going out, js_from_json builds a
 * value, the test stores it as the global reply, and stringify reads it back. The fixture's one
 * context carries globals and pending exceptions between these steps.
 */
#include "shell/js_value.h"

#include <gtest/gtest.h>

#include <string>

namespace quillframe {
namespace {

/// A real JavaScript engine, as a page's messages come from one.
class JsValueTest : public ::testing::Test {
protected:
    // A script error is a non-fatal failure and the value is still returned. The context keeps an
    // exception pending until it is cleared, so clearing it here stops it from showing up in later
    // checks.
    GObjectPtr<JSCValue> evaluate(const std::string& script) {
        GObjectPtr<JSCValue> value(jsc_context_evaluate(context_.get(), script.c_str(), -1));
        if (JSCException* exception = jsc_context_get_exception(context_.get())) {
            ADD_FAILURE() << "JavaScript error in " << script << ": " << jsc_exception_get_message(exception);
            jsc_context_clear_exception(context_.get());
        }
        return value;
    }

    /// What the page's own JSON.stringify makes of the expression, read back by the JSON reader.
    Json through_json_text(const std::string& expression) {
        // The expression runs again here, apart from the caller's own evaluation, so it must give
        // the same result on each run.
        GObjectPtr<JSCValue> text(evaluate("JSON.stringify(" + expression + ")"));
        GCharPtr chars(jsc_value_to_string(text.get()));
        return Json::parse(chars.get());
    }

    GObjectPtr<JSCContext> context_{jsc_context_new()};
};

TEST_F(JsValueTest, ReadsValuesAsJsonStringifyAndTheJsonReaderWould) {
    // Some numbers sit where the reader changes type: 2 ** 63 is written 9223372036854776000 and
    // fits an unsigned 64-bit integer, while 2 ** 64 is written 18446744073709552000, just too
    // large, and becomes a double.
    const char* expressions[] = {
        "({a: 1, b: 'two', c: true, d: null, e: [1, 'x', false]})",
        "({kept: 1, gone: undefined, method() { return 1; }, nested: {deep: {deeper: [[], {}]}}})",
        "[1, undefined, () => 1, null]",
        "({nan: NaN, inf: -Infinity, negZero: -0, half: 1.5, neg: -5, big: 2 ** 53, huge: 1e21, above: 2 ** 64})",
        "({int64: -(2 ** 63), below: -(2 ** 63) * 2, tiny: 5e-324, fraction: -0.25, edge: 2 ** 63, safe: 2 ** 53 - 1})",
        "({when: new Date(0), get computed() { return 'got'; }})",
        "({text: 'caf\\u00e9 \\ud83d\\ude00 \"quoted\" \\\\ line\\nbreak \\u0000 nul \\u2028'})",
        "({[Symbol('hidden')]: 1, symbolValue: Symbol('s'), shown: 2})",
        "'a lone string'",
        "42",
        "null",
        "Object.assign(Object.create({inherited: 1}), {own: 2})",
    };
    for (const char* expression : expressions) {
        SCOPED_TRACE(expression);
        GObjectPtr<JSCValue> value(evaluate(std::string("(") + expression + ")"));

        auto read = json_from_js(value.get());

        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(read.value(), through_json_text(expression));
        // Json equality takes 1 and 1.0 as equal; the dumped text tells an integer from a double.
        EXPECT_EQ(read.value().dump(), through_json_text(expression).dump());
    }
}

TEST_F(JsValueTest, RefusesWhatHasNoJsonForm) {
    const struct {
        const char* expression;
        const char* error;
    } cases[] = {
        {"({args: {text: 'a\\ud800b'}})", kLoneSurrogateError},
        {"({args: ['\\udc00']})", kLoneSurrogateError},
        // The UTF-8 copy of this one is two bytes long, as long as the string is in code units.
        {"'\\u00e9\\ud800'", kLoneSurrogateError},
        {"(() => { const a = {}; a.self = a; return a; })()",
         "Malformed command request: the arguments nest too deeply or contain themselves"},
        {"({big: 10n})", "Malformed command request: the message is not valid JSON"},
        {"({bad: {toJSON() { throw new Error('no'); }}})", "Malformed command request: the message is not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        GObjectPtr<JSCValue> value(evaluate(c.expression));

        auto read = json_from_js(value.get());

        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error(), c.error);
        // The BigInt and the throwing toJSON raise inside the engine; a conversion that left that
        // pending would confuse the context's next user.
        EXPECT_EQ(jsc_context_get_exception(context_.get()), nullptr);
    }
}

TEST_F(JsValueTest, ReadsALargePayloadWhole) {
    GObjectPtr<JSCValue> value(evaluate("({pngBase64: 'iVBOR'.repeat(2000000) + '\\u00e9\\ud83d\\ude00'})"));

    auto read = json_from_js(value.get());

    ASSERT_TRUE(read.ok()) << read.error();
    const auto& text = read.value()["pngBase64"].get_ref<const std::string&>();
    // Five bytes repeated 2,000,000 times, plus 2 for the accented letter and 4 for the emoji,
    // make 10,000,006. A shorter text must stop the test here, since substr throws when its start
    // lies past the end.
    ASSERT_EQ(text.size(), 10000000u + 2 + 4);
    EXPECT_EQ(text.substr(0, 10), "iVBORiVBOR");
    EXPECT_EQ(text.substr(10000000), "\xC3\xA9\xF0\x9F\x98\x80");
}

TEST_F(JsValueTest, BuildsValuesThePageReadsAsTheJsonTheyCameFrom) {
    // The text with a NUL passes its length, 4 + 1 + 3 = 8, because a plain literal would end at
    // the NUL.
    const Json cases[] = {
        "iVBORw0KGgo=",
        Json{{"status", 200}, {"ok", true}, {"headers", Json::array({Json::array({"a", "b"})})}, {"body", ""}},
        Json::array({1, -2, 2.5, nullptr, false, "caf\xC3\xA9 \xF0\x9F\x98\x80", Json::object(), Json::array()}),
        Json{{"text", std::string("with\0nul", 8)}, {"quote", "\"\\\n\u2028"}},
        Json(9007199254740992u),
        nullptr,
    };
    for (const Json& json : cases) {
        SCOPED_TRACE(json.dump());
        GObjectPtr<JSCValue> value = js_from_json(context_.get(), json);
        jsc_context_set_value(context_.get(), "reply", value.get());

        EXPECT_EQ(through_json_text("reply"), json);
    }
}

TEST_F(JsValueTest, BuildsBrokenTextAndNonFiniteNumbersAsTheJsonWriterWrites) {
    const Json json = {{"broken", "ok\xFF!"}, {"nan", std::nan("")}, {"inf", HUGE_VAL}};
    GObjectPtr<JSCValue> value = js_from_json(context_.get(), json);
    jsc_context_set_value(context_.get(), "reply", value.get());

    // The writer throws on the byte FF by default, so the expected text needs the replace handler.
    // NaN and infinity become null on both sides.
    EXPECT_EQ(through_json_text("reply"), Json::parse(json.dump(-1, ' ', false, Json::error_handler_t::replace)));
    EXPECT_EQ(through_json_text("reply")["broken"], "ok\xEF\xBF\xBD!");
}

}  // namespace
}  // namespace quillframe
