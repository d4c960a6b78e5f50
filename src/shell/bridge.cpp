/*
 * Takes requests posted by a page's script and answers them through the reply object that came
 * with the message. A message is converted to JSON, checked for the shared token and turned into a
 * call, which the command table dispatches; the outcome goes back as a JS value or an error text.
 * The signal handler holds the Bridge as a raw pointer, so the Bridge must outlive the content
 * managers it is installed on.
 */
#include "shell/bridge.h"

#include "shell/command_table.h"
#include "shell/js_value.h"
#include "util/gobject_ptr.h"

#include <openssl/crypto.h>

#include <memory>
#include <string_view>
#include <utility>

namespace quillframe {

const char* const kForeignPageError = "Command refused: the request did not come from a Quillframe page";

Result<CommandCall> decode_bridge_message(Json message, const std::string& token) {
    if (!message.is_object()) return fail(kForeignPageError);
    auto sent = message.find("token");
    if (sent == message.end() || !sent->is_string()) return fail(kForeignPageError);
    const auto& text = sent->get_ref<const std::string&>();
    // The lengths are compared first because CRYPTO_memcmp reads token.size() bytes from both
    // buffers. Its running time does not depend on where the bytes differ.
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
    // Missing or null arguments become an empty object; a value of another type, such as an array,
    // is passed on as it is.
    call.args = (args == message.end() || args->is_null()) ? Json::object() : std::move(*args);
    auto label = message.find("label");
    // A label that is not a string, say 7, falls back to "main" instead of failing the request.
    call.window_label = (label != message.end() && label->is_string()) ? label->get<std::string>() : "main";
    return call;
}

Result<CommandCall> read_bridge_message(JSCValue* message, const std::string& token) {
    auto read = json_from_js(message);
    if (!read.ok()) return Error{read.error()};
    return decode_bridge_message(std::move(read).value(), token);
}

namespace {

/// Keeps the reply and its JS context alive until the command finishes on the main thread.
class PendingReply {
public:
    // WebKit only lends the reply and the value during the signal, so references are taken here
    // and dropped in the destructor.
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
        GObjectPtr<JSCValue> value = js_from_json(context, outcome.value());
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

}  // namespace

void Bridge::install(WebKitUserContentManager* manager) {
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kBridgeHandlerName, nullptr);
    // The detail after "::" must spell the same name as kBridgeHandlerName, or the signal never
    // reaches this handler.
    g_signal_connect(manager, "script-message-with-reply-received::quillframe", G_CALLBACK(&Bridge::on_message), this);
}

gboolean Bridge::on_message(WebKitUserContentManager* /*manager*/, JSCValue* value, WebKitScriptMessageReply* reply,
                            gpointer self) {
    auto* bridge = static_cast<Bridge*>(self);
    // Shared because the callback below may be copied, while a PendingReply may not.
    auto pending = std::make_shared<PendingReply>(reply, value);
    auto call = read_bridge_message(value, bridge->token_);
    if (!call.ok()) {
        pending->send(Error{call.error()});
        // TRUE tells WebKit the reply is taken care of, whether it was sent already or comes
        // later.
        return TRUE;
    }
    bridge->commands_.dispatch(std::move(call).value(),
                               [pending](const Result<Json>& outcome) { pending->send(outcome); });
    return TRUE;
}

}  // namespace quillframe
