/*
 * Checks which event names are accepted, and that the script built for an event hands its name and
 * payload to the page's listener as plain data. The scripts run in a JavaScriptCore context with a
 * stub listener that stores its arguments as JSON text. A second global, injected, starts as false
 * and turns true if text from the name or payload runs as code.
 */
#include "shell/events.h"

#include "util/gobject_ptr.h"

#include <jsc/jsc.h>

#include <gtest/gtest.h>

#include <string>

namespace quillframe {
namespace {

TEST(EventNames, AcceptOnlyKebabCase) {
    // Sixty-four characters is the longest name accepted; the refused list adds one more.
    const std::string longest(64, 'a');
    for (const std::string& name : {std::string("tray-capture"), std::string("capture-finished"), std::string("a"),
                                    std::string("step-2"), longest}) {
        EXPECT_TRUE(is_valid_event_name(name)) << name;
    }
    for (const std::string& name :
         {std::string(""), std::string("-tray"), std::string("tray-"), std::string("tray--capture"),
          std::string("Tray-capture"), std::string("tray_capture"), std::string("tray capture"),
          std::string("tray:capture"), std::string("caf\xc3\xa9"), longest + "a"}) {
        EXPECT_FALSE(is_valid_event_name(name)) << name;
    }
}

/// Runs the dispatch script in a real JavaScript engine with a listener that records its arguments.
class DispatchScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        evaluate(
            "var window = globalThis; var received = null; var injected = false;"
            "window.__quillframeEvent = function () { received = JSON.stringify(Array.from(arguments)); };");
    }

    /// Evaluates `script` and returns the JSON text of the listener's arguments ("" on a JS error).
    std::string run(const std::string& script) {
        // The arguments are read back by a second evaluation. The variable is still null if the
        // listener was not called, which also gives "".
        evaluate(script);
        GObjectPtr<JSCValue> received(jsc_context_evaluate(context_.get(), "received", -1));
        if (!jsc_value_is_string(received.get())) return "";
        GCharPtr text(jsc_value_to_string(received.get()));
        return text.get();
    }

    bool injected() {
        GObjectPtr<JSCValue> flag(jsc_context_evaluate(context_.get(), "injected", -1));
        return jsc_value_to_boolean(flag.get()) != FALSE;
    }

    void evaluate(const std::string& script) {
        GObjectPtr<JSCValue> ignored(jsc_context_evaluate(context_.get(), script.c_str(), -1));
        // The context keeps an exception until it is cleared, so without the clear a later
        // evaluation would report the same error again.
        if (JSCException* exception = jsc_context_get_exception(context_.get())) {
            ADD_FAILURE() << "JavaScript error: " << jsc_exception_get_message(exception);
            jsc_context_clear_exception(context_.get());
        }
    }

    GObjectPtr<JSCContext> context_{jsc_context_new()};
};

TEST_F(DispatchScriptTest, DeliversAHostilePayloadAsDataWithoutBreakingOutOfTheLiteral) {
    // Each value tries to end the script's literal early, with quotes, a backslash before a quote,
    // a closing script tag or the line separators U+2028 and U+2029. The separator text is split
    // into pieces because b and c are hex digits and would otherwise extend the escapes before
    // them.
    const Json payload = {
        {"dataUrl", "data:image/png;base64,iVBORw0KGgo="},
        {"quotes", "\"); injected = true; (\"'"},
        {"closing", "</script><script>injected = true</script>"},
        {"separators",
         "a\xe2\x80\xa8"
         "b\xe2\x80\xa9"
         "c"},
        {"backslash", "\\\"); injected = true; //"},
        {"nested", {{"list", {1, nullptr, true, "x"}}}},
    };

    const std::string received = run(EventHub::dispatch_script("capture-finished", payload));

    ASSERT_FALSE(received.empty());
    // Comparing parsed JSON ignores how the script escaped the text, and requires exactly two
    // arguments, the name and the payload.
    EXPECT_EQ(Json::parse(received), Json::array({"capture-finished", payload}));
    EXPECT_FALSE(injected());
}

TEST_F(DispatchScriptTest, QuotesTheEventNameAsALiteralToo) {
    const std::string name = "x\", injected = true, \"";

    const std::string received = run(EventHub::dispatch_script(name, nullptr));

    EXPECT_EQ(Json::parse(received), Json::array({name, nullptr}));
    EXPECT_FALSE(injected());
}

TEST_F(DispatchScriptTest, DoesNothingOnAPageWithoutAListener) {
    evaluate("delete window.__quillframeEvent;");

    // A call to the missing listener would raise a JavaScript error, which evaluate reports as a
    // failure.
    evaluate(EventHub::dispatch_script("tray-capture", nullptr));

    // The script "0" does nothing; run serves here only to read the variable.
    EXPECT_EQ(run("0"), "");
}

}  // namespace
}  // namespace quillframe
