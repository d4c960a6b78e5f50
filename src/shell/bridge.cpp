#include "shell/bridge.h"

#include "shell/command_table.h"
#include "util/gobject_ptr.h"

#include <openssl/crypto.h>

#include <memory>
#include <string_view>

namespace quillframe {

const char* const kForeignPageError = "Command refused: the request did not come from a Quillframe page";

Result<Json> parse_bridge_text(std::string_view text) {
    // A page's JSON.stringify writes a lone UTF-16 surrogate as an escape that is not Unicode;
    // such a message is malformed, which says nothing about where it came from.
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& error) {
        if (std::string_view(error.what()).find("surrogate") != std::string_view::npos) {
            return fail(
                "Malformed command request: an argument holds a lone UTF-16 surrogate, which is not valid Unicode "
                "text");
        }
        return fail("Malformed command request: the message is not valid JSON");
    }
}

Result<CommandCall> decode_bridge_message(const Json& message, const std::string& token) {
    if (!message.is_object()) return fail(kForeignPageError);
    auto sent = message.find("token");
    if (sent == message.end() || !sent->is_string()) return fail(kForeignPageError);
    const auto& text = sent->get_ref<const std::string&>();
    if (text.size() != token.size() || CRYPTO_memcmp(text.data(), token.data(), token.size()) != 0) {
        return fail(kForeignPageError);
    }
    auto cmd = message.find("cmd");
    if (cmd == message.end() || !cmd->is_string() || cmd->get_ref<const std::string&>().empty()) {
        return fail("Malformed command request: `cmd` must be a non-empty string");
    }
    CommandCall call;
    call.command = cmd->get<std::string>();
    auto args = message.find("args");
    call.args = (args == message.end() || args->is_null()) ? Json::object() : *args;
    auto label = message.find("label");
    call.window_label = (label != message.end() && label->is_string()) ? label->get<std::string>() : "main";
    return call;
}

namespace {

/// Keeps the reply and its JS context alive until the command finishes on the main thread.
class PendingReply {
public:
    PendingReply(WebKitScriptMessageReply* borrowed_reply, JSCValue* value)
        : reply(webkit_script_message_reply_ref(borrowed_reply)),
          context(JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))) {}
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    void send(const Result<Json>& outcome) const {
        if (!outcome.ok()) {
            webkit_script_message_reply_return_error_message(reply, outcome.error().c_str());
            return;
        }
        const std::string json = outcome.value().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        GObjectPtr<JSCValue> value(jsc_value_new_from_json(context, json.c_str()));
        webkit_script_message_reply_return_value(reply, value.get());
    }
    ~PendingReply() {
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    }

private:
    WebKitScriptMessageReply* reply;
    JSCContext* context;
};

Result<Json> to_json(JSCValue* value) {
    GCharPtr text(jsc_value_to_json(value, 0));
    if (!text) return fail(kForeignPageError);
    return parse_bridge_text(text.get());
}

}  // namespace

void Bridge::install(WebKitUserContentManager* manager) {
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kBridgeHandlerName, nullptr);
    g_signal_connect(manager, "script-message-with-reply-received::quillframe", G_CALLBACK(&Bridge::on_message), this);
}

gboolean Bridge::on_message(WebKitUserContentManager* /*manager*/, JSCValue* value, WebKitScriptMessageReply* reply,
                            gpointer self) {
    auto* bridge = static_cast<Bridge*>(self);
    auto pending = std::make_shared<PendingReply>(reply, value);
    auto message = to_json(value);
    if (!message.ok()) {
        pending->send(Error{message.error()});
        return TRUE;
    }
    auto call = decode_bridge_message(message.value(), bridge->token_);
    if (!call.ok()) {
        pending->send(Error{call.error()});
        return TRUE;
    }
    bridge->commands_.dispatch(call.value(), [pending](const Result<Json>& outcome) { pending->send(outcome); });
    return TRUE;
}

}  // namespace quillframe
