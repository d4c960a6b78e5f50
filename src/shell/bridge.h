#pragma once

#include "util/json.h"
#include "util/result.h"

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace quillframe {

class CommandTable;
struct CommandCall;

inline constexpr const char* kBridgeHandlerName = "quillframe";

/// The error text for a message that did not come from one of the app's own pages.
extern const char* const kForeignPageError;

/// Parses the JSON text of one page message; text that is not JSON (a lone UTF-16 surrogate in
/// an argument, for one) gets a malformed-request error of its own.
Result<Json> parse_bridge_text(std::string_view text);

/// Decodes one page message `{token, label, cmd, args}`; refuses it unless it carries the token.
Result<CommandCall> decode_bridge_message(const Json& message, const std::string& token);

/// Connects the script-message handler to the command table.
class Bridge {
public:
    Bridge(CommandTable& commands, std::string token) : commands_(commands), token_(std::move(token)) {}
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    void install(WebKitUserContentManager* manager);

private:
    static gboolean on_message(WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer self);

    CommandTable& commands_;
    std::string token_;
};

}  // namespace quillframe
