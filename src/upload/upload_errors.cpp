#include "upload/upload_errors.h"

namespace quillframe {

std::string upload_error(std::string_view key, std::initializer_list<std::pair<const char*, OrderedJson>> params) {
    OrderedJson message;
    message["key"] = std::string(key);
    message["params"] = OrderedJson::object();
    for (const auto& [name, value] : params) message["params"][name] = value;
    // A server's reply or a library message may hold invalid UTF-8: replace it instead of throwing.
    return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace quillframe
