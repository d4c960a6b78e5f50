#pragma once

#include "util/json.h"
#include "util/result.h"

#include <webkit2/webkit2.h>

#include <string>

namespace quillframe {

class CommandTable;
struct CommandCall;

inline constexpr const char* kBridgeHandlerName = "quillframe";

/// The error text for a message that did not come from one of the app's own pages.
extern const char* const kForeignPageError;

/// Decodes one page message `{token, label, cmd, args}`; refuses it unless it carries the token.
/// The arguments are moved into the call, not copied.
Result<CommandCall> decode_bridge_message(Json message, const std::string& token);

/// Reads one page message as the page's script handed it over (see `json_from_js`) and decodes
/// it; a message that is not JSON data gets a malformed-request error of its own.
Result<CommandCall> read_bridge_message(JSCValue* message, const std::string& token);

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
